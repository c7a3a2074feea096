#pragma once

#include <QString>

namespace qelvan::shell::ui {

class MainWindow;

// Saves a PNG of every window built so far into the folder; 0 on success.
int SaveScreenshots(MainWindow& window, const QString& folder);

} // namespace qelvan::shell::ui
