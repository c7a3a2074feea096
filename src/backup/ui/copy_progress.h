#pragma once

#include <QString>

class QWidget;

namespace qelvan::backup::ui {

// Copies the data of the `source` database into the `target` one on a worker
// thread, with a progress dialog whose button stops it; shows the outcome.
// True when the copy was completed.
bool CopyDatabaseWithProgress(QWidget* parent, const QString& source, const QString& target);

} // namespace qelvan::backup::ui
