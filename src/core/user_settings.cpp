/*
 * Builds a new QSettings on every call, with the same fixed organisation and application names
 * each time.
 */
#include "core/user_settings.h"

namespace qelvan {

QSettings UserSettings()
{
    return QSettings("Nardis", "Qelvan");
}

} // namespace qelvan
