#pragma once

#include <QString>

namespace qelvan::db {
class Database;
}

namespace qelvan::masterdata {

// The web portal keeps its passwords in a stored form of 47 decimal digits.
inline constexpr int kPortalPasswordDigits = 47;
inline constexpr const char* kPortalPasswordFormMessage
    = "رمز پيش فرض پورتال وب بايد به شکل ذخيره شده پورتال، متني از 47 رقم، داده شود";
// Where the setting is made, for the hint of the button that uses it.
// The command stands on its own line, isolated left to right.
// Beside the button, short.
inline constexpr const char* kPortalPasswordUnsetNote
    = "تعيين نشده؛ \u2066qelvan-cli portal-password set\u2069";
inline constexpr const char* kPortalPasswordUnsetHint = "رمز پيش فرض پورتال وب تعيين نشده است؛ آن را با اين "
                                                        "فرمان تعيين کنيد:\n\u2066qelvan-cli portal-password "
                                                        "set\u2069";

// The organisation's default web-portal password in the portal's stored
// form (a setting of the organisation profile); empty while it is not set.
QString PortalDefaultPassword(db::Database& db);
// Sets it; an empty text clears it. Anything but 47 digits is refused.
void SetPortalDefaultPassword(db::Database& db, const QString& storedForm);

// The day lengths of the organisation profile.
struct DayLengths {
    QString timeOfDay; // TimeOfDay: one working day, HH:MM
    int limitedMinutes = 0; // MinutOfDay: the day of limited hourly shifts
};
DayLengths ReadDayLengths(db::Database& db);
// HH:MM (hours up to 999), or empty; else a UserError.
void SetTimeOfDay(db::Database& db, const QString& text);
void SetLimitedDayMinutes(db::Database& db, int minutes);
// The box of the limited hourly day read as h:mm: h * 60 + m; else a UserError.
int ReadLimitedDayBox(const QString& text);
// Minutes as the box shows them: two-digit hours, ":", two-digit minutes.
QString MinutesAsClock(int minutes);
// Minutes where they are shown as hours: divided by 60 and rounded.
int MinutesAsWholeHours(int minutes);

} // namespace qelvan::masterdata
