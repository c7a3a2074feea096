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

// Whom a command covers: everyone, or exactly the listed employees (a group
// without current members lists nobody).
class PersonFilter {
public:
    static PersonFilter everyone() { return PersonFilter(); }
    static PersonFilter only(const QList<int>& ids);

    bool isEveryone() const { return everyone_; }
    bool includes(int personId) const { return everyone_ || set_.contains(personId); }
    const QList<int>& ids() const { return ids_; }

    // A condition on the column with its values appended to `values`, for
    // short lists; empty when the rows must be filtered after reading
    // (everyone, or a list too long for one statement).
    QString condition(const QString& column, QVariantList& values) const;

private:
    bool everyone_ = true;
    QList<int> ids_;
    QSet<int> set_;
};

enum class Scope { Everyone, Person, Group };

inline constexpr const char* kNoPeriodMessage = "لطفا مقدار از تاريخ و تا تاريخ را تعيين نماييد";

// The period and scope that every calculation, report and export reads.
struct WorkSelection {
    QString FromJalali;
    QString ToJalali;
    QString FromGregorianText; // YYYY/MM/DD
    QString ToGregorianText;
    double FromDate = 0.0; // date-time values
    double ToDate = 0.0;
    int32_t FromDay = 0; // JalaliDayNumber
    int32_t ToDay = 0;
    Scope scope = Scope::Everyone;
    int PersonId = 0;
    int PersonIndex = -1; // list position of the chosen employee, -1 when none
    int GroupId = 0;
    int GroupIndex = -1;
    QList<int> PersonIds; // empty for everyone
    QStringList CardCodes; // employees of the scope still employed; empty for everyone
    PersonFilter Filter;

    // The comma-separated texts of the lists: "0" and "''" for a group
    // without current members, empty for everyone.
    QString PersonIdList() const;
    QString CardCodeList() const;
};

// Fills the lists and the Gregorian dates from the period and scope; throws
// UserError on a missing or wrong period.
void ResolveWorkSelection(db::Database& db, WorkSelection& selection);

} // namespace qelvan::calc
