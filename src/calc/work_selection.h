#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>

namespace qelvan::db {
class Database;
}

namespace qelvan::calc {

inline constexpr const char* kNoPeriodMessage = "لطفا مقدار از تاريخ و تا تاريخ را تعيين نماييد";
inline constexpr const char* kReversedPeriodMessage = "از تاريخ بعد از تا تاريخ است";
inline constexpr const char* kNoDateMessage = "لطفا تاريخ را تعيين نماييد";
inline constexpr const char* kUnknownPersonMessage = "کارمندي با اين شناسه وجود ندارد";
inline constexpr const char* kUnknownGroupMessage = "گروهي با اين شناسه وجود ندارد";

// Jalali years a typed date may have; a year such as 2024 is a Gregorian
// date typed in the Jalali form.
inline constexpr int kFirstJalaliYear = 1300;
inline constexpr int kLastJalaliYear = 1500;

// Days first..last, inclusive, as JalaliDayNumber.
struct DayRange {
    int32_t first = 0;
    int32_t last = 0;

    QString firstText() const; // Jalali YYYY/MM/DD
    QString lastText() const;
    QString firstGregorianText() const; // Gregorian YYYY/MM/DD
    QString lastGregorianText() const;
    double firstDate() const; // date-time values
    double lastDate() const;
};

// One date as a user types it: Jalali YYYY/MM/DD (Persian digits allowed),
// year 1300 to 1500, or Gregorian YYYY-MM-DD. Throws UserError saying what
// is wrong: nothing typed, not a date, a day that does not exist, or a
// Gregorian year in the Jalali form.
int32_t ParseDay(const QString& text);
// Both ends of a period, each as ParseDay reads it, the first not after the
// last. Either end empty (or the empty mask of a date box): kNoPeriodMessage.
DayRange ParsePeriod(const QString& from, const QString& to);

// Whom a command covers: everyone, one employee or one group, by id.
struct PersonScope {
    enum class Kind { Everyone, Person, Group };
    Kind kind = Kind::Everyone;
    int id = 0;

    static PersonScope everyone() { return {}; }
    static PersonScope person(int id) { return {Kind::Person, id}; }
    static PersonScope group(int id) { return {Kind::Group, id}; }
};

// Exactly which employees a resolved scope holds: everyone, or a list of ids
// (a group without current members lists nobody).
class PersonFilter {
public:
    static PersonFilter everyone() { return PersonFilter(); }
    static PersonFilter only(const QList<int>& ids);

    bool isEveryone() const { return everyone_; }
    bool includes(int personId) const { return everyone_ || set_.contains(personId); }
    const QList<int>& ids() const { return ids_; }

    // "column IN (?, ...)" with the ids appended to `values`, for short lists;
    // empty when the rows must be filtered after reading (everyone, or a list
    // too long for one statement).
    QString condition(const QString& column, QVariantList& values) const;

private:
    bool everyone_ = true;
    QList<int> ids_;
    QSet<int> set_;
};

// Which persons and which days: what every calculation, balance, report,
// payroll, export and SMS command reads. Made only by ResolveSelection.
struct WorkSelection {
    DayRange days;
    PersonScope scope;
    // The scope's employees: one employee (employed or not), the members of
    // a group still employed, or everyone.
    PersonFilter persons;
    // Card codes of the scope's employees still employed; empty for everyone.
    QStringList cardCodes;
};

// Checks that the employee or group exists and reads a group's current
// members. Throws UserError.
WorkSelection ResolveSelection(db::Database& db, const DayRange& days, const PersonScope& scope);
// ParsePeriod, then the above: the window and the command line refuse the same
// texts with the same messages.
WorkSelection ResolveSelection(
    db::Database& db, const QString& from, const QString& to, const PersonScope& scope);

} // namespace qelvan::calc
