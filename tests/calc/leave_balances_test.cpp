/*
 * Runs the leave-balance and hourly-span routines against a scratch database, once per parameter
 * of QELVAN_INSTANTIATE_ENGINES. The fixture seeds three employees, reads Tbl_BaghiMorkhasi rows
 * back in month order, and builds a one-day WorkSelection through ResolveSelection. Each test
 * calls ComputeLeaveBalances, SettleLeave or CalculateHourlySpans and checks the tables they
 * write. Rows left by one call are read back after the next, so the order of calls within a test
 * matters.
 */
#include "calc/hourly_calculation.h"
#include "calc/leave_balances.h"
#include "core/user_error.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qelvan::calc {
namespace {

using qelvan::testing::EngineTest;

class LeaveBalancesTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When the case is skipped, nothing is opened or seeded, and db_ stays empty.
        if (IsSkipped())
            return;
        db_ = std::make_unique<db::Database>(scratch().open());
        // Employees 1 and 2 have hire dates. 00000003 has an empty one, so it is reported with
        // kNoHireDateWarning rather than counted.
        person("00000001", "1402/07/15", 150, 3000, 1);
        person("00000002", "1403/01/01", 200, 3000, 1);
        person("00000003", "", 200, 3000, 2);
    }
    db::Database& db() { return *db_; }

    // perMonth goes to MaxMamoryat, maxYear to Maxyear and group to GROUPSID. ModMamoryat is 0 for
    // every seeded employee.
    void person(const char* code, const char* hired, int perMonth, int maxYear, int group)
    {
        QSqlQuery q
            = db().prepare("INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSTARIKHESTEKHDAM, MaxMamoryat, "
                           "ModMamoryat, Maxyear, GROUPSID) VALUES (?, ?, ?, 0, ?, ?)");
        // Values are bound in the order of the placeholders.
        for (const QVariant& v : QVariantList{code, hired, perMonth, maxYear, group})
            q.addBindValue(v);
        db::Database::run(q);
    }

    std::vector<std::pair<QString, qint64>> rows(int person)
    {
        QSqlQuery q = db().prepare(
            "SELECT YearMonth, Baghimandeh FROM Tbl_BaghiMorkhasi WHERE PERSONELSID = ? ORDER BY YearMonth");
        q.addBindValue(person);
        db::Database::run(q);
        std::vector<std::pair<QString, qint64>> v;
        while (q.next())
            v.push_back({q.value(0).toString(), q.value(1).toLongLong()});
        return v;
    }

    // Selects a single day, from date to date, for the given scope, which defaults to everyone.
    WorkSelection upTo(const char* date, PersonScope scope = PersonScope::everyone())
    {
        const int32_t day = ParseDay(date);
        return ResolveSelection(db(), DayRange{day, day}, scope);
    }

private:
    std::unique_ptr<db::Database> db_;
};

TEST_P(LeaveBalancesTest, RecomputesTheScopeAndEmptiesTheRest)
{
    const BalanceReport all = ComputeLeaveBalances(db(), upTo("1403/02/10"));
    EXPECT_EQ(all.persons, 2);
    EXPECT_EQ(all.warnings, QStringList{"00000003" + QString(kNoHireDateWarning)});
    const auto first = rows(1);
    // Person 1, hired 1402/07/15, gets one row per month from 1402/07 to 1403/02. That is eight
    // rows, ending at 8 × 150 = 1200.
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first.back(), (std::pair<QString, qint64>{"1403/02", 1200}));
    // Person 2, hired 1403/01/01, has rows for 1403/01 and 1403/02, ending at 2 × 200 = 400.
    EXPECT_EQ(rows(2).size(), 2u);

    ComputeLeaveBalances(db(), upTo("1403/02/10", PersonScope::person(2)));
    EXPECT_TRUE(rows(1).empty()); // the table is a cache of the last recomputation
    EXPECT_EQ(rows(2).back().second, 400);
}

TEST_P(LeaveBalancesTest, SettlementRecordsEachEmployeesLatestMonth)
{
    const BalanceReport settled = SettleLeave(db(), upTo("1403/02/10"));
    // Both employees with a hire date are settled.
    EXPECT_EQ(settled.settled, 2);
    QSqlQuery q(db().sql());
    ASSERT_TRUE(q.exec(
        "SELECT PERSONELSID, YearMonth, Minute, Datesave FROM Tbl_CloseMorkhasi ORDER BY PERSONELSID"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "1403/02");
    EXPECT_EQ(q.value(2).toInt(), 1200);
    // Datesave is stored as a ten-character date text.
    EXPECT_EQ(q.value(3).toString().size(), 10);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(2).toInt(), 400);
    EXPECT_FALSE(q.next());
    // The settled minutes come off that month in later recomputations.
    ComputeLeaveBalances(db(), upTo("1403/03/10"));
    // Nine months would give 9 × 150 = 1350. The 1200 settled for 1403/02 is taken off, leaving
    // 150.
    EXPECT_EQ(rows(1).back(), (std::pair<QString, qint64>{"1403/03", 150}));
}

TEST_P(LeaveBalancesTest, HourlySpansOfTheSelection)
{
    // Card 00000001 gets 22:00 on day 10, 06:00 twice on day 11, then 22:00 on day 11.
    for (const auto& [date, time] : std::vector<std::pair<QString, QString>>{{"1403/01/10", "22:00"},
             {"1403/01/11", "06:00"}, {"1403/01/11", "06:00"}, {"1403/01/11", "22:00"}}) {
        QSqlQuery q
            = db().prepare("INSERT INTO IOFILERECORD (CARDNO, IOSDATE, IOTIME) VALUES ('00000001', ?, ?)");
        q.addBindValue(date);
        q.addBindValue(time);
        db::Database::run(q);
    }
    const WorkSelection s = ResolveSelection(db(), "1403/01/01", "1403/01/31", PersonScope::everyone());
    const HourlyReport r = CalculateHourlySpans(db(), s, false);
    // All three employees are counted, but the repeated 06:00 adds no span. The two spans are
    // 22:00 to 06:00 and the open 22:00.
    EXPECT_EQ(r.persons, 3);
    EXPECT_EQ(r.spans, 2);
    QSqlQuery q(db().sql());
    ASSERT_TRUE(q.exec(
        "SELECT Datein, InTime, dateout, OutTime, SumTime, MinutOfDay FROM Temp_Calctime ORDER BY Datein"));
    ASSERT_TRUE(q.next());
    // 22:00 to the next day's 06:00 is 8 × 60 = 480 minutes. MinutOfDay stays 0 when no limit is
    // applied.
    EXPECT_EQ(q.value(4).toInt(), 480);
    EXPECT_EQ(q.value(5).toInt(), 0);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(3).toInt(), 0); // still open

    // With the limit requested and no MinutOfDay row in IOMOSHAKHASATSAZMAN, the call throws
    // UserError with kNoDayLimitMessage.
    try {
        CalculateHourlySpans(db(), s, true);
        ADD_FAILURE() << "no limit set";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), kNoDayLimitMessage);
    }
    db().exec("INSERT INTO IOMOSHAKHASATSAZMAN (MinutOfDay) VALUES (450)");
    CalculateHourlySpans(db(), s, true);
    // After a 450-minute limit is added, the smallest MinutOfDay in Temp_Calctime is 450, so no
    // row keeps 0.
    ASSERT_TRUE(q.exec("SELECT MIN(MinutOfDay) FROM Temp_Calctime"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 450);
}

QELVAN_INSTANTIATE_ENGINES(LeaveBalancesTest);

} // namespace
} // namespace qelvan::calc
