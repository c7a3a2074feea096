#pragma once

#include <QString>

namespace qelvan::db {
class Database;
}

namespace qelvan::masterdata {

// The web portal's passwords are kept as Argon2id hashes.
inline constexpr int kPortalPasswordMinLength = 8;
inline constexpr const char* kPortalPasswordFormMessage = "رمز پيش فرض پورتال وب بايد دست کم 8 نويسه باشد";
// Where the setting is made, for the hint of the button that uses it.
// The command stands on its own line, isolated left to right.
// Beside the button, short.
inline constexpr const char* kPortalPasswordUnsetNote = "تعيين نشده؛ «تعيين رمز پيش فرض...» را بزنيد";
inline constexpr const char* kPortalPasswordUnsetHint
    = "رمز پيش فرض پورتال وب تعيين نشده است؛ آن را در پنجره پرسنلي با «تعيين رمز پيش فرض...» يا با اين "
      "فرمان تعيين کنيد:\n\u2066qelvan-cli portal-password set\u2069";
inline constexpr const char* kPortalPasswordRepeatMessage = "رمز پيش فرض و تکرار آن يکي نيستند";
inline constexpr const char* kPortalPasswordSetMessage
    = "رمز پيش فرض پورتال وب ثبت شد؛ هر کس آن را بگيرد در اولين ورود بايد عوضش کند";

// The Argon2id hash of the organisation's default web-portal password (a
// setting of the organisation profile); empty while it is not set. "پيش فرض"
// copies it to an employee, who must change it at the first sign-in.
QString PortalDefaultPassword(db::Database& db);
// Stores the hash of the password; an empty text clears it. A password
// shorter than kPortalPasswordMinLength is refused.
void SetPortalDefaultPassword(db::Database& db, const QString& password);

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
