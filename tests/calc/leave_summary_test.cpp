/*
 * Checks CalMorkhasiMamooriat, which sets the per-day leave and mission fields of IOFILEREPORT
 * from the IOMORKHASI and IOMAMORYAT records of a day range and person scope. SetUp seeds three
 * employees with seven report days each, plus daily and hourly leaves and missions. flags reads
 * one report row back as a Flags value, turning stored day fractions into minutes. The tests run
 * once per parameter of QELVAN_INSTANTIATE_ENGINES and compare Flags case by case.
 */
#include "calc/leave_summary.h"

#include "calendar/jalali_day_number.h"

#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cmath>

namespace qelvan::calc {
namespace {

using db::Database;
using testing::EngineTest;

constexpr int D = 45000; // first day of the range, a date-time value

// The days D + first .. D + last.
DayRange Days(int first, int last)
{
    // Each date-time offset becomes a day number, so Days(0, 5) covers D to D + 5 and leaves D + 6
    // out.
    return {static_cast<int32_t>(DateTimeToDayNumber(D + first)),
        static_cast<int32_t>(DateTimeToDayNumber(D + last))};
}

// The fields follow the SELECT columns of flags: four daily flags, then leave minutes and mission
// minutes.
struct Flags {
    int entitled, sick, unpaid, mission;
    int leaveMinutes, missionMinutes;
    bool operator==(const Flags&) const = default;
};

// Prints the four flags run together, then the two minute counts, so a failed EXPECT_EQ shows the
// whole row.
std::ostream& operator<<(std::ostream& os, const Flags& f)
{
    return os << '{' << f.entitled << f.sick << f.unpaid << f.mission << ' ' << f.leaveMinutes << ' '
              << f.missionMinutes << '}';
}

class LeaveSummaryTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        db_ = std::make_unique<Database>(scratch().open());
        db().exec("INSERT INTO IOPERSONELS (PERSONELSCODE, GROUPSID) VALUES ('1', 10)");
        db().exec("INSERT INTO IOPERSONELS (PERSONELSCODE, GROUPSID) VALUES ('2', 20)");
        db().exec("INSERT INTO IOPERSONELS (PERSONELSCODE, GROUPSID) VALUES ('3', 10)");
        QSqlQuery row = db().prepare("INSERT INTO IOFILEREPORT (PersonID, MDate, Mamoryat, MorEstehgagi, "
                                     "IsHourMorkhasi, MorkhasiRoozaneh) VALUES (?, ?, ?, ?, ?, ?)");
        for (int person = 1; person <= 3; ++person) {
            for (int day = D; day <= D + 6; ++day) {
                row.addBindValue(person);
                row.addBindValue(db().dateTimeParam(day));
                row.addBindValue(db().dateTimeParam(45.0 / 1440)); // 00:45
                row.addBindValue(db().dateTimeParam(100.0 / 1440)); // 01:40
                // Only person 1 on D + 4 gets IsHourMorkhasi 2. That day later reports its 100
                // minutes of MorEstehgagi as leave minutes.
                row.addBindValue(person == 1 && day == D + 4 ? 2 : 0);
                row.addBindValue(day == D + 6 ? 1 : 0); // outside the range: must stay
                Database::run(row);
            }
        }
        // Leave kinds 1, 2 and 3 appear below as the entitled, sick and unpaid flags.
        leave(1, 1, D + 1, D + 2, false);
        leave(1, 2, D + 3, D + 3, false);
        leave(2, 3, D - 10, D + 20, false); // starts before the range and ends after it
        // The hourly kind 1 leave runs 150 minutes with a Kasr of 30, leaving 120. The kind 5
        // leave runs 60 minutes with no Kasr, giving 180 on day D.
        leave(1, 1, D, D, true, "09:00", "11:30", 30);
        leave(1, 5, D, D, true, "14:00", "15:00", 0);
        // Person 3 has a daily mission over D + 2 and D + 3 and an hourly one on D + 5. Every
        // mission row is kind 1, from 08:00 to 10:00.
        mission(3, D + 2, D + 3, false);
        mission(3, D + 5, D + 5, true);
    }

    Database& db() { return *db_; }

    // A daily leave keeps empty start and end texts and a Kasr of 0.
    void leave(int person, int kind, int from, int to, bool hourly, const char* start = "",
        const char* end = "", int kasr = 0)
    {
        QSqlQuery q
            = db().prepare("INSERT INTO IOMORKHASI (PERSONELSID, MORKHASIKINDID, AzDate, ToDate, "
                           "MAMORYATFROMH, MAMORYATTOH, IsHour, Kasr) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (const QVariant& v : QVariantList{person, kind, db().dateTimeParam(from), db().dateTimeParam(to),
                 QString(start), QString(end), hourly ? 1 : 0, kasr})
            q.addBindValue(v);
        Database::run(q);
    }

    void mission(int person, int from, int to, bool hourly)
    {
        QSqlQuery q
            = db().prepare("INSERT INTO IOMAMORYAT (PERSONELSID, MAMORIYATKINDID, AzDate, ToDate, "
                           "MAMORYATFROMH, MAMORYATTOH, IsHour) VALUES (?, 1, ?, ?, '08:00', '10:00', ?)");
        for (const QVariant& v :
            QVariantList{person, db().dateTimeParam(from), db().dateTimeParam(to), hourly ? 1 : 0})
            q.addBindValue(v);
        Database::run(q);
    }

    // The row is matched by MDate from day up to the next day, so the stored time of day does not
    // matter.
    Flags flags(int person, int day)
    {
        QSqlQuery q = db().prepare("SELECT MorkhasiRoozaneh, MorkhasiEstelaji, MorkhasiBeHoghoogh, "
                                   "MamooriatRoozaneh, MorkhasiSaati, MamooriatSaati FROM IOFILEREPORT "
                                   "WHERE PersonID = ? AND MDate >= ? AND MDate < ?");
        q.addBindValue(person);
        q.addBindValue(db().dateTimeParam(day));
        q.addBindValue(db().dateTimeParam(day + 1));
        Database::run(q);
        EXPECT_TRUE(q.next());
        // Turns a stored day fraction into whole minutes; for example, 100/1440 times 1440 rounds
        // to 100.
        auto minutes
            = [&](int i) { return static_cast<int>(std::lround(db().dateTimeValue(q.value(i)) * 1440)); };
        return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), minutes(4),
            minutes(5)};
    }

private:
    std::unique_ptr<Database> db_;
};

TEST_P(LeaveSummaryTest, DailyFlagsAndHourlySumsForEveryone)
{
    EXPECT_TRUE(CalMorkhasiMamooriat(db(), Days(0, 5), PersonScope::everyone()));
    struct Case {
        int person, day;
        Flags expected;
    };
    // Person 3's hourly mission gives 45 minutes, the report's own Mamoryat value, not the 120
    // minutes of 08:00 to 10:00.
    const Case cases[] = {
        {1, D, {0, 0, 0, 0, 180, 0}}, // two hourly leaves: 120 (after 30 of break) + 60
        {1, D + 1, {1, 0, 0, 0, 0, 0}}, // entitled
        {1, D + 2, {1, 0, 0, 0, 0, 0}},
        {1, D + 3, {0, 1, 0, 0, 0, 0}}, // sick
        {1, D + 4, {0, 0, 0, 0, 100, 0}}, // hourly leave taken from the day's entitled leave
        {1, D + 6, {1, 0, 0, 0, 0, 0}}, // outside the range: untouched
        {2, D, {0, 0, 1, 0, 0, 0}}, // unpaid leave covering the whole range
        {2, D + 5, {0, 0, 1, 0, 0, 0}},
        {3, D + 2, {0, 0, 0, 1, 0, 0}}, // daily mission
        {3, D + 3, {0, 0, 0, 1, 0, 0}},
        {3, D + 5, {0, 0, 0, 0, 0, 45}}, // hourly mission: the day's mission time
        {3, D + 1, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(flags(c.person, c.day), c.expected) << "person " << c.person << " day " << c.day - D;
}

TEST_P(LeaveSummaryTest, APersonOrGroupLeavesTheOthersAlone)
{
    CalMorkhasiMamooriat(db(), Days(0, 5), PersonScope::everyone());
    // With both source tables empty, recomputing a scope can only clear flags. Any flag still set
    // therefore belongs to a person outside that scope.
    db().exec("DELETE FROM IOMORKHASI");
    db().exec("DELETE FROM IOMAMORYAT");

    CalMorkhasiMamooriat(db(), Days(0, 5), PersonScope::person(1));
    // Person 1's earlier flags are cleared, while persons 2 and 3 keep theirs.
    EXPECT_EQ(flags(1, D + 1), (Flags{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(flags(2, D), (Flags{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(flags(3, D + 2), (Flags{0, 0, 0, 1, 0, 0}));

    CalMorkhasiMamooriat(db(), Days(0, 5), PersonScope::group(10)); // persons 1 and 3
    EXPECT_EQ(flags(3, D + 2), (Flags{0, 0, 0, 0, 0, 0}));
    // Person 2 is in group 20, so its unpaid flag stays.
    EXPECT_EQ(flags(2, D), (Flags{0, 0, 1, 0, 0, 0}));
}

QELVAN_INSTANTIATE_ENGINES(LeaveSummaryTest);

} // namespace
} // namespace qelvan::calc
