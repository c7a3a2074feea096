#pragma once

#include <QSettings>

namespace qelvan {

// This user's own settings of the program (the marker cards, automatic
// backup, the SMS service): one organisation and program name for all.
QSettings UserSettings();

} // namespace qelvan
