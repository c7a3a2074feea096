#pragma once

#include <QString>

namespace qelvan::desktop {
class MainWindow;
}

namespace qelvan::screenshots {

// Saves a PNG of every window built so far into the folder; 0 on success.
int SaveScreenshots(desktop::MainWindow& window, const QString& folder);

} // namespace qelvan::screenshots
