#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace qelvan::db {
class Database;
}

namespace qelvan::masterdata {

enum class ThursdayRule { Half, Full, Holiday };

struct DefaultShift {
    QString from = "08:00";
    QString to = "16:00";
    QString thursdayTo = "12:00"; // the end of a half Thursday
};

// What a fresh office sets up on its first day; every part may be left out
// (its page skipped), and what is left out keeps the program's defaults.
struct StartPlan {
    std::optional<QString> organisation;
    std::optional<QByteArray> logo;
    std::optional<QString> dayLength; // HH:MM; without it the organisation gets 08:00
    bool fridayHoliday = true;
    ThursdayRule thursday = ThursdayRule::Half;
    bool setWeek = false; // write the two rules above into the day kinds
    std::optional<int> calendarYear; // a Jalali year, generated with its official holidays
    std::optional<DefaultShift> shift;
};

// Applies the plan in one transaction: the standard kinds always, the
// organisation's row with its day length always (the windows read it), then
// each part given. A shift without a calendar in the plan takes the newest
// calendar there is. Returns what was done, one Persian line each; throws
// UserError and leaves nothing half-written.
QStringList ApplyStartPlan(db::Database& db, const StartPlan& plan);

// "half", "full" or "holiday" as typed on the command line.
ThursdayRule ReadThursdayRule(const QString& text);

} // namespace qelvan::masterdata
