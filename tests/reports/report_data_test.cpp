/*
 * Tests the attendance report data layer. It covers the fixed text rules for minute totals,
 * balances, times of day and a day's presence status, then the loaders that read calculated day
 * rows for a selection of days and persons, and finally the writer of the tab-separated attendance
 * sheet. The fixture starts each test on an empty scratch database dated from 1403/07/01 and adds
 * calculated-day rows through addRows. select turns a count of days from that date, plus a person
 * scope, into the selection every loader and the sheet writer take. Times are stored as fractions
 * of a day, so minutes are divided by 1440 on the way in.
 */
#include "reports/report_data.h"

#include "core/code_page.h"
#include "core/user_error.h"
#include "reports/attendance_sheet.h"

#include "calendar/jalali_day_number.h"
#include "db/database.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qelvan::reports {
namespace {

using testing::EngineTest;

TEST(DisplayRules, MinuteTotalsBalancesAndTimesOfDay)
{
    // Sums print hours zero-padded to two digits and right-aligned in four places, then two-digit
    // minutes. So 307 minutes is "  05:07", and 1000000 is 16666 hours and 40 minutes, wider than
    // the field and not cut. Zero prints nothing.
    const std::pair<long long, const char*> sums[] = {{0, ""}, {59, "  00:59"}, {307, "  05:07"},
        {6000, " 100:00"}, {7425, " 123:45"}, {1000000, "16666:40"}};
    for (const auto& [minutes, text] : sums)
        EXPECT_EQ(MinuteSumText(minutes), text) << minutes;
    // A zero balance still prints "00:00", where a zero sum prints nothing; other balances share
    // the sum's layout.
    EXPECT_EQ(BalanceText(0), "00:00");
    EXPECT_EQ(BalanceText(59), "  00:59");
    EXPECT_EQ(TimeOfDayText(0), ""); // nothing recorded
    // A time of day is a fraction of a day, so 8/24 is 08:00. Only exact zero prints nothing; any
    // other value shows only its fraction.
    EXPECT_EQ(TimeOfDayText(8.0 / 24), "08:00");
    EXPECT_EQ(TimeOfDayText(45000.0), "00:00"); // midnight of a real date
    EXPECT_EQ(TimeOfDayText((7 * 60 + 59 + 59.0 / 60) / 1440), "07:59"); // seconds dropped
}

TEST(DisplayRules, PresenceStatusLaterRulesOverrideEarlierOnes)
{
    // These are the weekday numbers as the status rule reads them, with 0 for an unknown day.
    constexpr int saturday = 7, friday = 6, thursday = 5, unknown = 0;
    struct Case {
        int dayType;
        double leave;
        int weekday;
        const char* status;
    };
    // Read top to bottom, the cases show the order of the rules. A leave turns a normal day into
    // daily leave. Day type 3 turns that into an official holiday. On Thursday each day type tried
    // gives the branch-holiday work text. Day type 2 on a Saturday gives no status, and an unknown
    // weekday falls back to normal work.
    const Case cases[] = {
        {0, 0, saturday, "کارکرد عادي"},
        {0, 0.3, saturday, "مرخصي روزانه"},
        {3, 0.3, saturday, "تعطيل رسمي"},
        {1, 0, friday, "تعطيل رسمي"},
        {3, 0.3, thursday, "کارکرددرتعطيلات شعبه"}, // even on a holiday with leave
        {0, 0, thursday, "کارکرددرتعطيلات شعبه"},
        {2, 0, thursday, "کارکرددرتعطيلات شعبه"},
        {2, 0, saturday, ""},
        {0, 0, unknown, "کارکرد عادي"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresenceStatusText(c.dayType, c.leave, c.weekday), c.status)
            << c.dayType << " " << c.weekday;
}

class ReportDataTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        db_ = std::make_unique<db::Database>(scratch().open());
        // first_ is the day number of 1403/07/01, and every Day.day counts from it.
        first_ = *EncodeJalaliDay(1403, 7, 1);
    }

    // in1, over, under and delay are minutes. A Day with only a person and a day is a row with no
    // entry and nothing else.
    struct Day {
        int person;
        int day; // 0 = the first day of the fixture
        int in1 = 0; // minutes; 0 = no entry
        int over = 0;
        int under = 0;
        bool absent = false;
        int delay = 0;
    };

    // The card number is the person id zero-padded to eight digits, and the name is built from the
    // id, so expected texts follow from the ids. IsKarkard is set only when the person is not
    // absent and has an entry, so a bare row counts as neither worked nor absent.
    void addRows(std::initializer_list<Day> days)
    {
        for (const Day& d : days) {
            QSqlQuery q = db_->prepare(
                "INSERT INTO IOFILEREPORT (PersonID, CardNo, FullName, MDate, In1, "
                "OverTimeAll, UnderTimeAll, IsGhayeb, IsKarkard, Delay) VALUES (?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?)");
            q.addBindValue(d.person);
            q.addBindValue(QString("%1").arg(d.person, 8, 10, QChar('0')));
            q.addBindValue(QString("نفر %1").arg(d.person));
            q.addBindValue(db_->dateTimeParam(DayNumberToDateTime(first_ + d.day)));
            q.addBindValue(db_->dateTimeParam(d.in1 / 1440.0));
            q.addBindValue(db_->dateTimeParam(d.over / 1440.0));
            q.addBindValue(db_->dateTimeParam(d.under / 1440.0));
            q.addBindValue(d.absent ? 1 : 0);
            q.addBindValue(d.absent || d.in1 == 0 ? 0 : 1);
            q.addBindValue(db_->dateTimeParam(d.delay / 1440.0));
            db::Database::run(q);
        }
    }

    // The selection covers `days` days from first_, with both ends included: select(10) runs from
    // first_ to first_ + 9.
    calc::WorkSelection select(int days, calc::PersonScope scope = calc::PersonScope::everyone())
    {
        return calc::ResolveSelection(*db_, {first_, first_ + days - 1}, scope);
    }

    std::unique_ptr<db::Database> db_;
    int32_t first_ = 0;
};

TEST_P(ReportDataTest, TotalsPerPersonOverTheSelectedDaysOnly)
{
    // Person 1: ten days, an entry at 08:00 on five of them, absent on the others.
    for (int d = 0; d < 10; ++d)
        addRows({{1, d, d % 2 == 0 ? 480 : 0, d == 0 ? 120 : 0, d == 1 ? 30 : 0, d % 2 == 1}});
    // Person 2's two rows hold 450 in and 45 under on day 0, and 15 over on day 1. Person 1's row
    // on day 10 lies past select(10) and must add nothing.
    addRows({{2, 0, 450, 0, 45}, {2, 1, 0, 15, 0}, {1, 10, 600, 600, 0}}); // day 10 is outside
    const QList<PersonTotals> totals = LoadPersonTotals(*db_, select(10));
    ASSERT_EQ(totals.size(), 2);
    const PersonTotals& one = totals[0];
    EXPECT_EQ(one.cardNo, "00000001");
    EXPECT_EQ(one.sumOverTime, 120);
    EXPECT_EQ(one.sumUnderTime, 30);
    // The five odd days are absent, and the five even days have an entry.
    EXPECT_EQ(one.sumGhayeb, 5);
    EXPECT_EQ(one.sumHozorDay, 5);
    EXPECT_EQ(one.sumKarkard, 5); // ten days less five absent
    ASSERT_TRUE(one.avgIn1);
    EXPECT_EQ(*one.avgIn1, 480); // over the days with an entry, not 04:00
    // Person 2 has no absences, so the worked days equal the ten selected days even though only
    // two rows exist. The average entry time is taken over the one day with an entry.
    EXPECT_EQ(totals[1].avgIn1, 450);
    EXPECT_EQ(totals[1].sumKarkard, 10);

    // Net balances: one of the two, never both.
    const PersonSums a = LoadPersonSums(*db_, 1, {first_, first_ + 9});
    // Person 1's 120 over less 30 under is a net 90 over. Person 2's 15 over less 45 under is a
    // net 30 short, so its over side is 0 and prints "00:00".
    EXPECT_EQ(a.tahatorEzefekar, 90);
    EXPECT_EQ(a.tahatorKasr, 0);
    const PersonSums b = LoadPersonSums(*db_, 2, {first_, first_ + 9});
    EXPECT_EQ(b.tahatorEzefekar, 0);
    EXPECT_EQ(b.tahatorKasr, 30);
    EXPECT_EQ(BalanceText(b.tahatorEzefekar), "00:00");
}

TEST_P(ReportDataTest, ScopeLimitsThePersonsAndAGroupThatLeftHasNoRows)
{
    // Person 1 is placed in group 1 with a leaving date before the fixture's month; person 2 has
    // no group.
    db_->exec("INSERT INTO IOGROUPS (GROUPSCODE, GROUPSNAME) VALUES ('1', 'رفته')");
    db_->exec("INSERT INTO IOPERSONELS (PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES, "
              "GROUPSID, PERSONELSTARIKHTARK) VALUES (1, '00000001', 'الف', 'ب', 1, '1403/01/01')");
    db_->exec("INSERT INTO IOPERSONELS (PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES) "
              "VALUES (2, '00000002', 'ج', 'د')");
    addRows({{1, 0, 480}, {2, 0, 490}});
    // Reads the group's id back rather than assuming it.
    const int group = [&] {
        QSqlQuery q(db_->sql());
        q.exec("SELECT GROUPSID FROM IOGROUPS");
        q.next();
        return q.value(0).toInt();
    }();
    // A scope of that group gives no rows, and a scope of person 2 gives that person's single row.
    EXPECT_TRUE(LoadPersonTotals(*db_, select(1, calc::PersonScope::group(group))).isEmpty());
    const QList<PersonTotals> two = LoadPersonTotals(*db_, select(1, calc::PersonScope::person(2)));
    ASSERT_EQ(two.size(), 1);
    EXPECT_EQ(two[0].personId, 2);
}

TEST_P(ReportDataTest, SingleDayListsReadTheFirstDayOnly)
{
    // Day 0 holds person 1 with an entry and 5 minutes late, person 2 absent, and person 3 with an
    // entry and no delay. Day 1 holds person 1 absent and 30 minutes late.
    addRows({{1, 0, 480, 0, 0, false, 5}, {2, 0, 0, 0, 0, true}, {3, 0, 470}, {1, 1, 0, 0, 0, true, 30}});
    // Runs one list over a two-day selection and keeps the card numbers in the order returned.
    auto cards = [&](DayList list) {
        QStringList c;
        for (const DayListRow& r : LoadDayList(*db_, select(2), list))
            c << r.cardNo;
        return c;
    };
    EXPECT_EQ(cards(DayList::Present), (QStringList{"00000001", "00000003"}));
    EXPECT_EQ(cards(DayList::Absent), QStringList{"00000002"});
    EXPECT_EQ(cards(DayList::Late), QStringList{"00000001"}); // no zero delay, nothing of the second day
}

TEST_P(ReportDataTest, PresenceStatusListsResultRowsOfThePeriodWithTheirStatus)
{
    // The two groups are told apart by smaller and larger id: persons 1 and 2 go in the first,
    // person 3 in the second.
    db_->exec("INSERT INTO IOGROUPS (GROUPSNAME) VALUES ('الف')");
    db_->exec("INSERT INTO IOGROUPS (GROUPSNAME) VALUES ('ب')");
    QSqlQuery groups(db_->sql());
    ASSERT_TRUE(groups.exec("SELECT MIN(GROUPSID), MAX(GROUPSID) FROM IOGROUPS") && groups.next());
    const int mine = groups.value(0).toInt();
    const int other = groups.value(1).toInt();
    for (int id : {1, 2, 3})
        db_->exec(QString("INSERT INTO IOPERSONELS (PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, "
                          "PERSONELSLASTNAMES, GROUPSID) VALUES (%1, '0000000%1', 'نام', 'نفر %1', %2)")
                      .arg(id)
                      .arg(id == 3 ? other : mine));
    // 1403/07/01 is a Sunday, 1403/07/05 a Thursday; the day's name is written as the
    // calculation writes it, without the space of the hourly tables.
    addRows({{1, 0, 480}, {1, 4, 480}, {2, 0}, {3, 0, 470}});
    // Every row first becomes a normal Sunday; the next statement turns rows from day 4 on into a
    // Thursday of day type 3.
    db_->exec("UPDATE IOFILEREPORT SET Date = '1403/07/01', Day = 'يکشنبه', DayType = 0");
    QSqlQuery thursday(db_->sql());
    thursday.prepare(
        "UPDATE IOFILEREPORT SET Date = '1403/07/05', Day = 'پنجشنبه', DayType = 3 WHERE MDate >= ?");
    thursday.addBindValue(db_->dateTimeParam(DayNumberToDateTime(first_ + 4)));
    ASSERT_TRUE(thursday.exec());
    // Over five days in the first group, the rows are person 1's Sunday and Thursday rows, then
    // person 2's row, which has no entry.
    const QList<PresenceRow> rows = LoadPresenceStatus(*db_, select(5, calc::PersonScope::group(mine)));
    ASSERT_EQ(rows.size(), 3); // person 3 is in another group
    EXPECT_EQ(rows[0].name, "نام نفر 1");
    EXPECT_EQ(rows[0].status, "کارکرد عادي");
    EXPECT_EQ(TimeOfDayText(rows[0].in1), "08:00");
    // Day type 3 under the Thursday name gives the branch-holiday status, as in the status rule
    // above.
    EXPECT_EQ(rows[1].status, "کارکرددرتعطيلات شعبه");
    EXPECT_EQ(rows[2].cardNo, "00000002");
    // A one-day selection of person 2 alone still lists the row without an entry.
    EXPECT_TRUE(LoadPresenceStatus(*db_, select(1, calc::PersonScope::person(2))).size() == 1);
}

TEST_P(ReportDataTest, TheSpreadsheetSheetHasABlockPerPersonInTheArabicCodePage)
{
    // Person 2's row goes into the table first, but the sheet orders its blocks by card.
    addRows({{2, 0, 450, 0, 45}, {1, 0, 480, 120}, {1, 1, 0, 0, 0, true}});
    QTemporaryDir dir;
    const QString path = dir.filePath("sheet.xls");
    // The return value is the number of day rows written: here 3.
    EXPECT_EQ(WriteAttendanceSheet(*db_, select(2), path), 3);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Caption lines end with a tab before CR LF, and every line ends in CR LF.
    const QString captions = "تاريخ\tروز\tورود\tخروج\tورود\tخروج\tکارکرد\tمدت مرخصي\tعنوان مرخصي\tاضافه "
                             "کار\tکسر کار\tتعطيل کار\tماموريت\tعنوان ماموريت\tکارکرد\tغيبت\t\r\n";
    // Unnamed days and zero times: the fixture leaves Date and Day empty.
    const QString expected = "'00000001\tنفر 1\r\n" + captions
        + "\t\t08:00\t\t\t\t\t\t\t02:00\t00:00\t\t\t\t1\t0\r\n"
          "\t\t00:00\t\t\t\t\t\t\t00:00\t00:00\t\t\t\t0\t1\r\n"
          "\r\n\r\n\r\n'00000002\tنفر 2\r\n"
        + captions + "\t\t07:30\t\t\t\t\t\t\t00:00\t00:45\t\t\t\t1\t0\r\n";
    // Each block opens with the card, prefixed by an apostrophe, and the name, then the captions
    // and one line per day; three empty lines part the blocks. In a day line, 480 in shows as
    // "08:00" and 120 over as "02:00". The last two cells are worked and absent, as 1 or 0. The
    // file is read back from the Arabic Windows code page.
    EXPECT_EQ(DecodeCp1256(file.readAll()), expected);

    // A target that cannot be written: a message, and nothing left beside it.
    QDir(dir.path()).mkdir("taken.xls");
    EXPECT_THROW(WriteAttendanceSheet(*db_, select(2), dir.filePath("taken.xls")), UserError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sheet.xls"});

    // No calculated day in the selection: said so, in either format, and no file.
    for (const char* name : {"none.xls", "none.xlsx"}) {
        // Days 20 and 21 have no rows, so both the .xls and the .xlsx name must throw with the
        // fixed message and create nothing.
        try {
            WriteAttendanceSheet(*db_,
                calc::ResolveSelection(*db_, {first_ + 20, first_ + 21}, calc::PersonScope::everyone()),
                dir.filePath(name));
            ADD_FAILURE() << name;
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), kNoCalculatedDaysMessage);
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sheet.xls"});
}

// A name or leave title a spreadsheet would run reaches the sheet as text,
// and a line end or tab inside one never starts a new row or cell; the file
// is its owner's alone.
TEST_P(ReportDataTest, TheSheetKeepsFormulasAsTextAndEachDayOnItsLine)
{
    addRows({{1, 0, 480}, {1, 1, 480}});
    // Sets every row's full name to a formula containing a line break, and every leave title to an
    // @-formula containing a tab.
    QSqlQuery q = db_->prepare("UPDATE IOFILEREPORT SET FullName = ?, MorkhasiName = ?");
    q.addBindValue(QString("=HYPERLINK(\"http://x\")\r\nدوم"));
    q.addBindValue(QString("@SUM(A1)\tx"));
    db::Database::run(q);
    QTemporaryDir dir;
    const QString path = dir.filePath("sheet.xls");
    // Umask 022 would leave a new file readable by group and others, yet the sheet must come out
    // 0600; the old mask is put back right after the write.
    const mode_t saved = ::umask(022);
    EXPECT_EQ(WriteAttendanceSheet(*db_, select(2), path), 2);
    ::umask(saved);
    struct stat s { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = DecodeCp1256(file.readAll()).split("\r\n");
    ASSERT_GE(lines.size(), 4);
    // The name gets a leading apostrophe and its CR LF becomes a space, so the block's first line
    // stays one line.
    EXPECT_EQ(lines[0], "'00000001\t'=HYPERLINK(\"http://x\") دوم");
    // Entries 2 and 3 of the split are the two day lines after the card line and the captions.
    // Each must still have 16 cells, with the leave title in the ninth, its tab turned into a
    // space and an apostrophe in front.
    for (int day : {2, 3}) {
        const QStringList cells = lines[day].split('\t');
        EXPECT_EQ(cells.size(), 16) << lines[day].toStdString();
        EXPECT_EQ(cells.value(8), "'@SUM(A1) x") << lines[day].toStdString();
    }
}

// Instantiates the fixture's parameterised tests so that the TEST_P bodies run.
QELVAN_INSTANTIATE_ENGINES(ReportDataTest);

} // namespace
} // namespace qelvan::reports
