#pragma once

#include <QString>

namespace qelvan {

// The name a save dialog suggests: the Persian caption of what is saved and
// its period, "کارکرد 1403-08-01 تا 1403-08-30.xlsx". Characters that no file
// system takes become "-"; a period left empty is left out. `suffix` comes
// without its dot and may be empty.
QString SuggestedFileName(
    const QString& caption, const QString& from, const QString& to, const QString& suffix = {});

} // namespace qelvan
