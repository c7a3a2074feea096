/*
 * Checks the leave and mission report layer. The first part covers the pure helpers that turn
 * minutes and Jalali date spans into texts and splits. The rest covers the loaders that read leave
 * records, per-person totals, yearly and monthly summaries, balances and settlements from a
 * database. The fixture fills a scratch database in SetUp with two groups, three persons, three
 * leave kinds with their allowances, six leave records and two missions. Every loader test reads
 * that same data, so changing one date, allowance or leaving date changes the expected numbers of
 * several tests at once.
 */
#include "reports/leave_report_data.h"

#include "calendar/jalali_day_number.h"
#include "db/database.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qelvan::reports {
namespace {

using testing::EngineTest;

// A plain TEST needs no database: these helpers work on numbers and date texts alone.
TEST(LeaveMeasures, TextsAndSplits)
{
    // Hours and minutes are joined by a colon with no zero padding, so 105 minutes is 1 hour and
    // 45, written "1:45", and 120 gives "2:0".
    EXPECT_EQ(HourMinuteText(0), "0:0");
    EXPECT_EQ(HourMinuteText(120), "2:0");
    EXPECT_EQ(HourMinuteText(105), "1:45");
    // The span from 10:00 to 12:30 is 150 minutes, and the third argument, 30, is taken off,
    // leaving 120.
    EXPECT_EQ(HourlyMinutes("10:00", "12:30", 30), 120);
    EXPECT_EQ(InclusiveDays("1402/01/30", "1402/02/02"), 4); // Farvardin has 31 days
    // Both ends are counted: 29 Esfand is the last day of 1402, so the span holds 29 Esfand and 1
    // Farvardin.
    EXPECT_EQ(InclusiveDays("1402/12/29", "1403/01/01"), 2); // 1402 is not leap

    // With a 450-minute work day, 1000 minutes is 2 whole days (900) and 100 minutes left over,
    // which is 1 hour and 40 minutes.
    const WorkDaySplit s = SplitWorkDays(1000, 450);
    EXPECT_EQ(s.days, 2);
    EXPECT_EQ(s.hours, 1);
    EXPECT_EQ(s.minutes, 40);

    // Each tuple holds days, extra minutes and the expected text for a 480-minute day. Minutes of
    // 480 or more roll into days: 1000 minutes adds 2 days (960) and leaves 40. In these cases a
    // full stop closes the text only when a minute part is printed, and zero of both gives an
    // empty text.
    const std::tuple<long long, long long, const char*> combined[] = {
        {0, 0, ""},
        {2, 0, "2 روز"},
        {1, 1000, "3 روز و 40 دقيقه."},
        {0, 90, "1 ساعت و 30 دقيقه."},
        {1, 61, "1 روز و 1 ساعت و 1 دقيقه."},
    };
    for (const auto& [days, minutes, text] : combined)
        EXPECT_EQ(CombinedLeaveText(days, minutes, 480), text) << days << " " << minutes;

    // Truncation toward zero keeps the sign on every part.
    const std::tuple<long long, long long, const char*> summary[]
        = {{-240, 0, "-4:0"}, {1500, 3, "1:0"}, {-1000, -2, "0:-40"}, {0, 0, "0:0"}};
    // With a 480-minute day, 1500 minutes is 3 days and 60 minutes, "1:0". -1000 gives -2 days
    // with -40 left, which stays -40 minutes under 0 hours. -240 is less than a day, so days stay
    // 0 and the clock carries the sign.
    for (const auto& [minutes, days, clock] : summary) {
        EXPECT_EQ(SummaryDaysAndClock(minutes).days, days) << minutes;
        EXPECT_EQ(SummaryDaysAndClock(minutes).clock, clock) << minutes;
    }
}

// One office in 1402: person 1 takes leave across the Farvardin-Ordibehesht
// boundary, person 2 has left, person 3 sits in another group.
class LeaveReportDataTest : public EngineTest {
protected:
    // IsSkipped reports a skip raised by the base SetUp; returning then leaves db_ null, and gtest
    // does not run the test body.
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        db_ = std::make_unique<db::Database>(scratch().open());
        db_->exec("INSERT INTO IOGROUPS (GROUPSNAME) VALUES ('اداري')");
        db_->exec("INSERT INTO IOGROUPS (GROUPSNAME) VALUES ('فني')");
        QSqlQuery g(db_->sql());
        // The two groups are told apart as the smaller and larger id, which relies on the first
        // insert getting the smaller one. office_ then holds persons 1 and 2, and workshop_ holds
        // person 3.
        ASSERT_TRUE(g.exec("SELECT MIN(GROUPSID), MAX(GROUPSID) FROM IOGROUPS") && g.next());
        office_ = g.value(0).toInt();
        workshop_ = g.value(1).toInt();
        // Person 1 has an empty leaving date. Person 2 left on 1402/01/01 and so drops out of
        // every 1402 list. Person 3's leaving date is only spaces, and person 3 still appears in
        // every list below.
        person(1, "001", office_, "", 1);
        person(2, "002", office_, "1402/01/01", 1);
        person(3, "003", workshop_, "  ", 1);
        // Kind 1 allows 14400 minutes with unit 2, which the summaries treat as a yearly
        // allowance. Kind 2 allows 960 minutes with unit 1, a monthly one. Kind 3 allows nothing.
        db_->exec("INSERT INTO IOMORKHASIKIND (MORKHASIKINDID, MORKHASIKINDNAME, permitTime, unit) VALUES "
                  "(1, 'استحقاقي', 14400, 2)");
        db_->exec("INSERT INTO IOMORKHASIKIND (MORKHASIKINDID, MORKHASIKINDNAME, permitTime, unit) VALUES "
                  "(2, 'استعلاجي', 960, 1)");
        db_->exec("INSERT INTO IOMORKHASIKIND (MORKHASIKINDID, MORKHASIKINDNAME, permitTime, unit) VALUES "
                  "(3, 'بدون حقوق', 0, 1)");
        db_->exec("INSERT INTO IOMAMORIYATKIND (MAMORIYATKINDID, MAMORIYATKINDNAME) VALUES (1, 'داخل شهر')");
        db_->exec(
            "INSERT INTO IOMAMORIYATKIND (MAMORIYATKINDID, MAMORIYATKINDNAME) VALUES (2, 'خارج از شهر')");
        // Person 1's first leave crosses from Farvardin into Ordibehesht for 4 days. The second is
        // hourly: 150 minutes less 30. The third is 3 days of kind 2.
        record("IOMORKHASI", 1, 1, "1402/01/30", "1402/02/02");
        record("IOMORKHASI", 1, 1, "1402/02/10", "1402/02/10", "10:00", "12:30", 30);
        record("IOMORKHASI", 1, 2, "1402/02/05", "1402/02/07");
        record("IOMORKHASI", 2, 1, "1402/02/03", "1402/02/03");
        // Person 3 has 105 hourly minutes of kind 3 (08:00 to 09:45, nothing taken off) and 3 days
        // of kind 1 in Khordad.
        record("IOMORKHASI", 3, 3, "1402/02/15", "1402/02/15", "08:00", "09:45", 0);
        record("IOMORKHASI", 3, 1, "1402/03/05", "1402/03/07");
        // Person 1's missions: 2 days in the city, then one hour out of it with 30 in the kasr
        // column, which mission totals must not subtract.
        record("IOMAMORYAT", 1, 1, "1402/02/01", "1402/02/02");
        record("IOMAMORYAT", 1, 2, "1402/02/03", "1402/02/03", "10:00", "11:00", 30);
    }

    // Inserts one person with names built from the id, a fixed hire date of 1400/01/01, and the
    // given group, leaving date and active flag. Values are bound rather than pasted into the SQL
    // text.
    void person(int id, const char* code, int group, const char* left, int active)
    {
        QSqlQuery q = db_->prepare("INSERT INTO IOPERSONELS (PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, "
                                   "PERSONELSLASTNAMES, GROUPSID, PERSONELSTARIKHTARK, IsActive, "
                                   "PERSONELSTARIKHESTEKHDAM) VALUES (?, ?, ?, ?, ?, ?, ?, '1400/01/01')");
        q.addBindValue(id);
        q.addBindValue(QString(code));
        q.addBindValue(QString("نام%1").arg(id));
        q.addBindValue(QString("خانواده%1").arg(id));
        q.addBindValue(group);
        q.addBindValue(QString(left));
        q.addBindValue(active);
        db::Database::run(q);
    }

    // Writes one leave or mission row; the two tables name the kind column differently and spell
    // the kasr column in different case. IsHour is 1 exactly when a start time is given. AzDate
    // and ToDate hold the same Jalali dates converted through their day numbers into the engine's
    // date-time form.
    void record(const QString& table, int personId, int kind, const QString& from, const QString& to,
        const QString& fromTime = {}, const QString& toTime = {}, int kasr = 0)
    {
        const QString kindColumn = table == "IOMORKHASI" ? "MORKHASIKINDID" : "MAMORIYATKINDID";
        const QString kasrColumn = table == "IOMORKHASI" ? "Kasr" : "kasr";
        QSqlQuery q = db_->prepare("INSERT INTO " + table + " (PERSONELSID, " + kindColumn
            + ", MAMORYATFROMDATE, MAMORYATTODATE, MAMORYATFROMH, MAMORYATTOH, IsHour, AzDate, ToDate, "
            + kasrColumn + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        q.addBindValue(personId);
        q.addBindValue(kind);
        q.addBindValue(from);
        q.addBindValue(to);
        q.addBindValue(fromTime);
        q.addBindValue(toTime);
        q.addBindValue(fromTime.isEmpty() ? 0 : 1);
        q.addBindValue(db_->dateTimeParam(DayNumberToDateTime(JalaliToDayNumber(from.toStdString()))));
        q.addBindValue(db_->dateTimeParam(DayNumberToDateTime(JalaliToDayNumber(to.toStdString()))));
        q.addBindValue(kasr);
        db::Database::run(q);
    }

    // Turns two Jalali dates into the inclusive day-number range that the loaders take.
    static calc::DayRange range(const char* from, const char* to)
    {
        return {JalaliToDayNumber(from), JalaliToDayNumber(to)};
    }

    std::unique_ptr<db::Database> db_;
    int office_ = 0;
    int workshop_ = 0;
};

TEST_P(LeaveReportDataTest, RangeListsTakeWholeRecordsOfEmployedPersonsInTheirScope)
{
    const auto everyone = calc::PersonScope::everyone();
    // Over the spring, persons 1 and 3 have five leave records between them. Ordered by code,
    // person 1's three come first, in date order, as spring[0] and spring[2] show.
    const QList<LeaveRecordRow> spring = LoadRecords(
        *db_, RecordTable::Leave, range("1402/01/01", "1402/03/31"), everyone, RecordOrder::ByCode);
    ASSERT_EQ(spring.size(), 5); // person 2 has left
    for (const LeaveRecordRow& r : spring)
        EXPECT_NE(r.personId, 2);
    EXPECT_EQ(spring[0].fromDate, "1402/01/30");
    EXPECT_EQ(spring[0].days, 4);
    EXPECT_EQ(spring[2].minutes, 120);
    EXPECT_EQ(HourMinuteText(spring[2].minutes), "2:0");
    EXPECT_EQ(spring[2].typeText(), "ساعتي");

    // TotalsByKind takes the rows and a person id, and indexes its arrays by kind id less one.
    // Person 1 has 4 days of kind 1, 3 days of kind 2 and 120 hourly minutes of kind 1; person 3's
    // rows are left out.
    const KindTotals one = TotalsByKind(spring, 1);
    EXPECT_EQ(one.days, (std::array<long long, 3>{4, 3, 0}));
    EXPECT_EQ(one.minutes, (std::array<long long, 3>{120, 0, 0}));

    // A record reaching outside the range is not in it.
    const QList<LeaveRecordRow> ordibehesht = LoadRecords(
        *db_, RecordTable::Leave, range("1402/02/01", "1402/02/31"), everyone, RecordOrder::ByPerson);
    // In Ordibehesht alone, person 1's kind-1 days are 0: the record from 30 Farvardin starts
    // before the range, and the 10 Ordibehesht record is hourly.
    EXPECT_EQ(TotalsByKind(ordibehesht, 1).days[0], 0);

    // Over the whole year, person 3 has 2 records and the workshop group the same two. The office
    // group has only person 1's 3, and person 2, who left, has none even when asked for by id.
    const auto count = [&](calc::PersonScope scope) {
        return LoadRecords(
            *db_, RecordTable::Leave, range("1402/01/01", "1402/12/29"), scope, RecordOrder::ByCode)
            .size();
    };
    EXPECT_EQ(count(calc::PersonScope::person(3)), 2);
    EXPECT_EQ(count(calc::PersonScope::group(workshop_)), 2);
    EXPECT_EQ(count(calc::PersonScope::group(office_)), 3);
    EXPECT_EQ(count(calc::PersonScope::person(2)), 0);
}

TEST_P(LeaveReportDataTest, MissionsCountHoursWithoutKasr)
{
    // In Ordibehesht person 1 has two missions, with the in-city one first.
    const QList<LeaveRecordRow> missions = LoadRecords(*db_, RecordTable::Mission,
        range("1402/02/01", "1402/02/31"), calc::PersonScope::everyone(), RecordOrder::ByPerson);
    ASSERT_EQ(missions.size(), 2);
    const KindTotals t = TotalsByKind(missions, 1);
    EXPECT_EQ(t.days[kInCityMission - 1], 2);
    // The out-of-city mission ran from 10:00 to 11:00. Its 60 minutes keep the 30 written in kasr,
    // where a leave record would have lost them.
    EXPECT_EQ(t.minutes[kOutOfCityMission - 1], 60);
    EXPECT_EQ(missions[1].kindName, "خارج از شهر");
}

TEST_P(LeaveReportDataTest, CompleteListTotalsEachPersonAndKind)
{
    // There is one row per person and kind used in the spring, ordered by person code then kind
    // id: person 1 with kinds 1 and 2, then person 3 with kinds 1 and 3.
    const QList<PersonKindUse> rows = LoadCompleteLeave(*db_, range("1402/01/01", "1402/03/31"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].personCode, "001");
    EXPECT_EQ(rows[0].kindId, 1);
    EXPECT_EQ(rows[0].days, 4);
    EXPECT_EQ(rows[0].minutes, 120);
    // 4 days and 120 minutes on a 480-minute day print as days and hours only, with no minute part
    // and no full stop.
    EXPECT_EQ(CombinedLeaveText(rows[0].days, rows[0].minutes, 480), "4 روز و 2 ساعت");
    EXPECT_EQ(rows[1].kindId, 2);
    EXPECT_EQ(rows[2].personCode, "003");
    EXPECT_EQ(rows[2].kindId, 1);
    // Person 3's kind-3 leave, from 08:00 to 09:45, is 105 minutes.
    EXPECT_EQ(rows[3].minutes, 105);
}

TEST_P(LeaveReportDataTest, YearlySummaryCountsEachDayInItsOwnMonth)
{
    // Rows come in person order, then kind order, so rows[0] and rows[1] are person 1's kinds 1
    // and 2.
    const QList<YearlyLeaveRow> rows = LoadYearlyLeave(*db_, 1402);
    ASSERT_EQ(rows.size(), 6); // two employed persons, three kinds each
    const YearlyLeaveRow& entitled = rows[0];
    EXPECT_EQ(entitled.personId, 1);
    EXPECT_EQ(entitled.months[0].days, 2); // 30 and 31 Farvardin
    EXPECT_EQ(entitled.months[1].days, 2); // 1 and 2 Ordibehesht
    EXPECT_EQ(entitled.months[1].minutes, 120);
    // Kind 1's allowance is yearly, so a month's remainder is a fixed word rather than a number.
    // Its year remainder is 14400 less 4 days at 480 and less 120 minutes, which is 12360.
    EXPECT_EQ(entitled.monthRemainderText(1), "سالانه");
    EXPECT_EQ(entitled.yearRemainderText(), QString::number(14400 - 4 * 480 - 120));
    const YearlyLeaveRow& sick = rows[1];
    EXPECT_EQ(sick.monthRemainderText(1), "-480"); // 960 less three days
    EXPECT_EQ(sick.monthRemainderText(0), "960");
    // Kind 2's allowance is monthly, so here the year remainder is the fixed word, the mirror of
    // kind 1.
    EXPECT_EQ(sick.yearRemainderText(), "ماهانه");
}

TEST_P(LeaveReportDataTest, MonthlySummaryRemaindersOfMonthlyAndYearlyAllowances)
{
    // For Khordad, rows[3] is person 3's kind 1, because person 1's three kinds come first.
    const QList<MonthlyLeaveRow> rows = LoadMonthlyLeave(*db_, 1402, 3);
    ASSERT_EQ(rows.size(), 6);
    const MonthlyLeaveRow& three = rows[3]; // person 3, entitled leave: three days in Khordad
    EXPECT_EQ(three.personId, 3);
    EXPECT_EQ(three.month.days, 3);
    EXPECT_EQ(three.monthlyCeilingText(), "");
    EXPECT_EQ(three.yearlyCeilingText(), "14400");
    // The yearly 14400 minutes give a month 14400 / 12 = 1200. Three days at 480 are 1440, so the
    // month is 240 over, shown as 0 days and "-4:0". The year remainder counts the same 1440
    // against the whole 14400.
    EXPECT_EQ(three.monthRemainder(), 1200 - 1440);
    EXPECT_EQ(SummaryDaysAndClock(three.monthRemainder()).days, 0);
    EXPECT_EQ(SummaryDaysAndClock(three.monthRemainder()).clock, "-4:0");
    EXPECT_EQ(three.yearRemainder(), 14400 - 1440);

    const QList<MonthlyLeaveRow> second = LoadMonthlyLeave(*db_, 1402, 2);
    const MonthlyLeaveRow& sick = second[1];
    // For the monthly kind 2 in Ordibehesht, the month allows 960 against 1440 used, and the year
    // allows twelve months of 960.
    EXPECT_EQ(sick.monthlyCeilingText(), "960");
    EXPECT_EQ(sick.monthRemainder(), 960 - 1440);
    EXPECT_EQ(sick.yearRemainder(), 12 * 960 - 1440);
    EXPECT_EQ(second[0].month.days, 2); // only Ordibehesht's half of the crossing leave
}

TEST_P(LeaveReportDataTest, BalancesOfActivePersonsAndSettlements)
{
    // Person 2 is made inactive, and balances are read for 1402/02 only. Person 3's 1402/01 row is
    // not read, and person 2's row of 900 does not appear.
    db_->exec("UPDATE IOPERSONELS SET IsActive = 0 WHERE PERSONELSID = 2");
    db_->exec(
        "INSERT INTO Tbl_BaghiMorkhasi (PERSONELSID, YearMonth, Baghimandeh) VALUES (1, '1402/02', -500)");
    db_->exec(
        "INSERT INTO Tbl_BaghiMorkhasi (PERSONELSID, YearMonth, Baghimandeh) VALUES (2, '1402/02', 900)");
    db_->exec("INSERT INTO Tbl_BaghiMorkhasi (PERSONELSID, YearMonth, Baghimandeh) VALUES (3, '1402/02', 0)");
    db_->exec(
        "INSERT INTO Tbl_BaghiMorkhasi (PERSONELSID, YearMonth, Baghimandeh) VALUES (3, '1402/01', 30)");
    const QList<BalanceRow> rows = LoadLeaveBalances(*db_, "1402/02");
    ASSERT_EQ(rows.size(), 2);
    // A remaining balance of -500 marks person 1 as owing, and person 3's 0 gives no status text.
    // On a 480-minute day, 500 minutes split into 1 day, 0 hours and 20 minutes.
    EXPECT_EQ(rows[0].statusText(), "بدهکار");
    const WorkDaySplit split = SplitWorkDays(std::abs(rows[0].remaining), 480);
    EXPECT_EQ(split.days, 1);
    EXPECT_EQ(HourMinuteText(split.hours * 60 + split.minutes), "0:20");
    EXPECT_EQ(rows[1].statusText(), "");
    EXPECT_EQ(rows[0].hireDate, "1400/01/01");

    db_->exec("INSERT INTO Tbl_CloseMorkhasi (PERSONELSID, YearMonth, Minute, Datesave) VALUES "
              "(3, '1402/06', 1000, '1402/06/31')");
    // Person 3's single closing row comes back with the person's code and its 1000 minutes.
    const QList<SettlementRow> settled = LoadSettlements(*db_);
    ASSERT_EQ(settled.size(), 1);
    EXPECT_EQ(settled[0].personCode, "003");
    EXPECT_EQ(settled[0].minutes, 1000);
}

// Instantiates the fixture's parameterised tests; without an instantiation the TEST_P bodies above
// would never run.
QELVAN_INSTANTIATE_ENGINES(LeaveReportDataTest);

} // namespace
} // namespace qelvan::reports
