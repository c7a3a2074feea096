/*
 * Checks the calculation run against a scratch database on each engine. OpenWithDemo fills the
 * database with demo persons that never leave. Calculate then resolves a selection and passes it
 * to CalculatePersons, and the tests read the stored IOFILEREPORT rows back through Scalar. A stop
 * flag set from the progress callback, or a trigger from Refuse that fails writes for person 3,
 * checks that an interrupted or failed run leaves the old rows and summaries as they were. The
 * remaining tests cover chunking, two runs at once, the parsing of the selection, the exact
 * figures of one day, and the order of RunMessages.
 */
#include "calc/calculation_run.h"
#include "calc/engine/texts.h"
#include "calc/leave_summary.h"
#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "demo/demo_data.h"
#include "support/test_database.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <future>
#include <latch>
#include <tuple>

#include <gtest/gtest.h>

namespace qelvan::calc {
namespace {

using qelvan::testing::EngineTest;

// Runs a query and returns the first column of its first row as an int. A failed query or an empty
// result is recorded as a non-fatal failure, and the invalid value then converts to 0.
int Scalar(db::Database& db, const QString& sql)
{
    QSqlQuery q(db.sql());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    EXPECT_TRUE(q.next());
    return q.value(0).toInt();
}

class CalculationRunTest : public EngineTest {
protected:
    // The seed is fixed so that the data, and every count below, is the same on each run; the
    // stored row count is persons times days, for example 4 × 20 = 80.
    db::Database OpenWithDemo(const char* from, const char* to, int employees = 4)
    {
        db::Database db = scratch().open();
        demo::DemoOptions o;
        o.employees = employees;
        o.firstDay = JalaliToDayNumber(from);
        o.lastDay = JalaliToDayNumber(to);
        o.seed = 7;
        demo::GenerateDemo(db, o);
        // Everyone stays employed, so every row of the period is stored.
        db.exec("UPDATE IOPERSONELS SET PERSONELSTARIKHTARK = NULL, PERSONELSTARIKHESTEKHDAM = '1390/01/01'");
        return db;
    }

    // Wraps ResolveSelection and CalculatePersons. CalculatePersons takes the stop flag by
    // reference, so a null stopFlag is replaced by a static flag that is never set.
    static RunReport Calculate(db::Database& db, const char* from, const char* to,
        PersonScope scope = PersonScope::everyone(), const std::atomic<bool>* stopFlag = nullptr,
        const RunProgress& progress = {})
    {
        RunRequest request;
        request.selection = ResolveSelection(db, from, to, scope);
        static const std::atomic<bool> never{false};
        return CalculatePersons(db, request, stopFlag ? *stopFlag : never, progress);
    }

    // Makes every statement of the kind fail for person 3 (a full disk, say).
    static void Refuse(db::Database& db, const char* when)
    {
        // SQLite can abort from within a trigger; PostgreSQL needs a plpgsql function and a row
        // trigger that calls it. The trigger stays in the scratch database for the rest of that
        // test.
        if (db.endpoint().engine == db::Engine::SQLite) {
            db.exec(QString("CREATE TRIGGER refuse BEFORE %1 ON IOFILEREPORT WHEN NEW.PersonID = 3 "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                        .arg(when));
        } else {
            db.exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.PersonID = 3 THEN "
                    "RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
            db.exec(QString(
                "CREATE TRIGGER refuse BEFORE %1 ON IOFILEREPORT FOR EACH ROW EXECUTE FUNCTION refuse()")
                        .arg(when));
        }
    }
};

TEST_P(CalculationRunTest, OnePersonReplacesExactlyThatPersonsRowsOfThePeriod)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/20");
    const RunReport all = Calculate(db, "1403/07/01", "1403/07/20");
    EXPECT_EQ(all.persons, 4);
    EXPECT_EQ(all.rows, 80);
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT"), 80);
    // Marking every row makes it possible to tell the rows the next run rewrote from the ones it
    // left alone.
    db.exec("UPDATE IOFILEREPORT SET ShiftName = 'old'");

    const RunReport one = Calculate(db, "1403/07/05", "1403/07/14", PersonScope::person(2));
    EXPECT_EQ(one.persons, 1);
    // 1403/07/05 to 1403/07/14 is 10 days for one person, so 80 - 10 = 70 rows keep 'old'.
    EXPECT_EQ(one.rows, 10);
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT"), 80);
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT WHERE ShiftName = 'old'"), 70);
    EXPECT_EQ(Scalar(db,
                  "SELECT COUNT(*) FROM IOFILEREPORT WHERE ShiftName <> 'old' AND PersonID = 2 "
                  "AND Date >= '1403/07/05' AND Date <= '1403/07/14'"),
        10);
}

TEST_P(CalculationRunTest, EveryoneClearsThePeriodForEveryone)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/05", 2);
    QSqlQuery q
        = db.prepare("INSERT INTO IOFILEREPORT (PersonID, MDate, Date) VALUES (999, ?, '1403/07/03')");
    q.addBindValue(db.dateTimeParam(DayNumberToDateTime(JalaliToDayNumber("1403/07/03"))));
    db::Database::run(q);
    Calculate(db, "1403/07/01", "1403/07/05");
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT WHERE PersonID = 999"), 0);
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT"), 10);

    // Rows of other days, and rows without a day, stay.
    QSqlQuery other
        = db.prepare("INSERT INTO IOFILEREPORT (PersonID, MDate, Date) VALUES (998, ?, '1403/07/06')");
    other.addBindValue(db.dateTimeParam(DayNumberToDateTime(JalaliToDayNumber("1403/07/06"))));
    db::Database::run(other);
    // A row with no date at all must survive as well.
    db.exec("INSERT INTO IOFILEREPORT (PersonID) VALUES (997)");
    Calculate(db, "1403/07/01", "1403/07/05");
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT WHERE PersonID IN (997, 998)"), 2);
    // 2 persons × 5 days, plus the two extra rows.
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT"), 2 * 5 + 2);
}

TEST_P(CalculationRunTest, AStopDuringLoadingLeavesTheOldRows)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/10");
    Calculate(db, "1403/07/01", "1403/07/10");
    db.exec("UPDATE IOFILEREPORT SET ShiftName = 'old'");
    std::atomic<bool> stop{false};
    const RunReport r = Calculate(
        db, "1403/07/01", "1403/07/10", PersonScope::everyone(), &stop, [&](int percent, const QString&) {
            // The stop is asked for at the first report of 0%, before anything is stored.
            if (percent == 0)
                stop = true;
        });
    EXPECT_TRUE(r.stopped);
    // 4 persons × 10 days = 40 rows, all still 'old'.
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT WHERE ShiftName = 'old'"), 40);
}

TEST_P(CalculationRunTest, AStopWhileStoringRollsBack)
{
    // 70 persons give 700 rows. The stop comes after progress passes 80, and the run must still
    // report stopped with every old row intact.
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/10", 70);
    Calculate(db, "1403/07/01", "1403/07/10");
    db.exec("UPDATE IOFILEREPORT SET ShiftName = 'old'");
    std::atomic<bool> stop{false};
    const RunReport r = Calculate(
        db, "1403/07/01", "1403/07/10", PersonScope::everyone(), &stop, [&](int percent, const QString&) {
            if (percent > 80)
                stop = true;
        });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT"), 700);
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT WHERE ShiftName = 'old'"), 700);
}

TEST_P(CalculationRunTest, AFailureWhileStoringLeavesTheOldRows)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/10");
    Calculate(db, "1403/07/01", "1403/07/10");
    db.exec("UPDATE IOFILEREPORT SET ShiftName = 'old'");
    // Each insert for person 3 now fails, so the run must throw a UserError whose detail carries
    // the trigger's text.
    Refuse(db, "INSERT");
    try {
        Calculate(db, "1403/07/01", "1403/07/10");
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        EXPECT_NE(e.detail().find("disk full"), std::string::npos) << e.detail();
    }
    // The failed run removed no old rows and wrote no new ones.
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT"), 40);
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT WHERE ShiftName = 'old'"), 40);
}

TEST_P(CalculationRunTest, APeriodAcrossTheNewYearFindsEveryDayOfTheShiftsCalendar)
{
    db::Database db = OpenWithDemo("1403/12/20", "1404/01/10", 2);
    // Let the shift's calendar hold the days of both years.
    db.exec("UPDATE IOCALENDERDETAIL SET CALENDERMASTERID = (SELECT MIN(CALENDERMASTERID) FROM "
            "IOCALENDERMASTER)");
    const RunReport r = Calculate(db, "1403/12/20", "1404/01/10");
    for (const TIOErrors& m : r.messages)
        EXPECT_NE(m.Text, kMsgNoDayKind) << DayNumberToJalali(m.Day);
    // 11 days from 1403/12/20 to 1403/12/30, plus 10 of the new year, for 2 persons.
    EXPECT_EQ(r.rows, 2 * 21);
    EXPECT_EQ(Scalar(db, "SELECT DayType FROM IOFILEREPORT WHERE PersonID = 1 AND Date = '1404/01/01'"), 1);
    EXPECT_EQ(Scalar(db, "SELECT DayType FROM IOFILEREPORT WHERE PersonID = 1 AND Date = '1403/12/22'"), 0);
}

TEST_P(CalculationRunTest, AFailureOrAStopDuringTheLeaveSummaryKeepsTheOldRowsAndSummaries)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/10");
    Calculate(db, "1403/07/01", "1403/07/10");
    // The summary column is marked too, so a half-finished summary would show.
    db.exec("UPDATE IOFILEREPORT SET ShiftName = 'old', MorkhasiRoozaneh = 7");
    auto unchanged = [&] {
        EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT"), 40);
        EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT WHERE ShiftName = 'old'"), 40);
        EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT WHERE MorkhasiRoozaneh = 7"), 40);
    };

    // A stop once the rows are written, while their summary is computed.
    std::atomic<bool> stop{false};
    const RunReport r = Calculate(
        db, "1403/07/01", "1403/07/10", PersonScope::everyone(), &stop, [&](int, const QString& status) {
            // The stop comes when the status reports the summary step, after the rows are written.
            if (status == kSummaryStatus)
                stop = true;
        });
    EXPECT_TRUE(r.stopped);
    unchanged();

    // A group's run updates its former members' summaries after writing the
    // rows: those updates refused, the inserted rows go too.
    const int group = Scalar(db, "SELECT GROUPSID FROM IOPERSONELS WHERE PERSONELSID = 1");
    // Everyone is put in person 1's group, so a group run takes in person 3 as well.
    db.exec(QString("UPDATE IOPERSONELS SET GROUPSID = %1").arg(group));
    Refuse(db, "UPDATE");
    try {
        // Refuse works on IOFILEREPORT with UPDATE this time, so the failure comes from an update
        // rather than an insert.
        Calculate(db, "1403/07/01", "1403/07/10", PersonScope::group(group));
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        EXPECT_NE(e.detail().find("disk full"), std::string::npos) << e.detail();
    }
    unchanged();
}

// The summary columns filled as the rows are written hold what the summary's
// own pass computes from the records.
TEST_P(CalculationRunTest, TheSummaryWrittenWithTheRowsIsTheSummarysOwn)
{
    // 40 persons × 30 days = 1200 rows are snapshotted, with 8 summary columns each.
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/30", 40);
    Calculate(db, "1403/07/01", "1403/07/30");
    auto snapshot = [&] {
        QSqlQuery q(db.sql());
        EXPECT_TRUE(q.exec("SELECT PersonID, MDate, MorkhasiSaati, MorkhasiRoozaneh, MorkhasiEstelaji, "
                           "MorkhasiBeHoghoogh, MamooriatSaati, MamooriatRoozaneh FROM IOFILEREPORT "
                           "ORDER BY PersonID, MDate"));
        std::vector<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < 8; ++c)
                row << q.value(c);
            rows.push_back(row);
        }
        return rows;
    };
    const auto written = snapshot();
    ASSERT_EQ(written.size(), 40u * 30u);
    // The demo's records give the summary something to say.
    EXPECT_GT(Scalar(db,
                  "SELECT COUNT(*) FROM IOFILEREPORT WHERE MorkhasiRoozaneh = 1 OR MamooriatRoozaneh = 1 "
                  "OR MorkhasiEstelaji = 1 OR MorkhasiBeHoghoogh = 1"),
        0);
    EXPECT_GT(Scalar(db,
                  "SELECT COUNT(*) FROM IOFILEREPORT WHERE MorkhasiSaati <> MorEstehgagi "
                  "OR MamooriatSaati <> Mamoryat"),
        0);
    // The summary's own pass is run again over the same period; the columns must not change.
    ASSERT_TRUE(CalMorkhasiMamooriat(db, ParsePeriod("1403/07/01", "1403/07/30"), PersonScope::everyone()));
    EXPECT_EQ(snapshot(), written);
}

// Persons are calculated in chunks: whatever their size, the rows, the
// messages and their order are those of one chunk.
TEST_P(CalculationRunTest, ChunksOfPersonsGiveTheRowsAndMessagesOfOneChunk)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/20", 7);
    // 7 persons × 20 days = 140 person-days. Each chunk is limited by personDaysPerChunk, so
    // 1,000,000 gives one chunk, 20 gives one person per chunk, and 60 gives three persons per
    // chunk.
    auto run = [&](size_t personDays) {
        RunRequest request;
        request.selection = ResolveSelection(db, "1403/07/01", "1403/07/20", PersonScope::everyone());
        request.personDaysPerChunk = personDays;
        const std::atomic<bool> never{false};
        const RunReport r = CalculatePersons(db, request, never);
        QStringList out;
        for (const TIOErrors& m : r.messages)
            out << QString("%1 %2 %3").arg(m.PersonId).arg(m.Day).arg(m.Text.c_str());
        QSqlQuery q(db.sql());
        EXPECT_TRUE(q.exec("SELECT * FROM IOFILEREPORT ORDER BY PersonID, MDate"));
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.record().count(); ++c)
                if (q.record().fieldName(c).compare("ID", Qt::CaseInsensitive) != 0)
                    row << q.value(c).toString();
            out << row.join('|');
        }
        EXPECT_EQ(r.rows, 7 * 20);
        return out;
    };
    const QStringList whole = run(1'000'000);
    EXPECT_EQ(run(20), whole); // one person a chunk
    EXPECT_EQ(run(60), whole); // three, then three, then one
}

TEST_P(CalculationRunTest, TwoCalculationsOfOnePeriodAtOnceLeaveOneRowPerPersonAndDay)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/30", 60);
    const QString connection = scratch().connectionString();
    // The latch holds both threads until each has its own connection, so the two runs overlap.
    std::latch together(2);
    auto run = [&] {
        db::Database own = db::Database::open(connection); // a connection of this thread
        together.arrive_and_wait();
        return Calculate(own, "1403/07/01", "1403/07/30");
    };
    auto first = std::async(std::launch::async, run);
    auto second = std::async(std::launch::async, run);
    EXPECT_EQ(first.get().rows, 60 * 30);
    EXPECT_EQ(second.get().rows, 60 * 30);
    // 60 × 30 = 1800 rows: each run reports all of them, and the table ends with one row per
    // person and day.
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT"), 60 * 30);
    EXPECT_EQ(Scalar(db,
                  "SELECT COUNT(*) FROM (SELECT PersonID, MDate FROM IOFILEREPORT GROUP BY PersonID, MDate "
                  "HAVING COUNT(*) > 1) d"),
        0);
}

TEST_P(CalculationRunTest, AGroupWhoseMembersAllLeftSelectsNobody)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/05", 3);
    // Every member of group 1 left before the period began.
    db.exec("UPDATE IOPERSONELS SET PERSONELSTARIKHTARK = '1403/06/01' WHERE GROUPSID = 1");
    WorkSelection s = ResolveSelection(db, "1403/07/01", "1403/07/05", PersonScope::group(1));
    EXPECT_TRUE(s.cardCodes.isEmpty());
    EXPECT_FALSE(s.persons.isEveryone());
    EXPECT_FALSE(s.persons.includes(1));
    EXPECT_EQ(Calculate(db, "1403/07/01", "1403/07/05", PersonScope::group(1)).persons, 0);

    s = ResolveSelection(db, "1403/07/01", "1403/07/05", PersonScope::person(1));
    EXPECT_EQ(s.persons.ids(), QList<int>{1});
    EXPECT_TRUE(s.cardCodes.isEmpty()); // left: no code, but still the id
    // The first day also reads as Gregorian text; 1403/07/01 is 2024/09/22, as ParsePeriod also
    // shows below.
    EXPECT_EQ(s.days.firstGregorianText(), "2024/09/22");
    EXPECT_EQ(s.days.lastText(), "1403/07/05");
}

TEST_P(CalculationRunTest, TheSelectionRefusesWhatItCannotRead)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/05", 2);
    struct Case {
        const char* from;
        const char* to;
        PersonScope scope;
        const char* message; // the start of the Persian message
    };
    const Case cases[] = {
        {"    /  /  ", "1403/07/05", PersonScope::everyone(), kNoPeriodMessage},
        {"1403/07/01", "", PersonScope::everyone(), kNoPeriodMessage},
        {"1403/07/05", "1403/07/01", PersonScope::everyone(), kReversedPeriodMessage},
        {"1403/13/01", "1403/07/05", PersonScope::everyone(), "تاريخ اشتباه است"},
        {"1404/12/30", "1404/12/30", PersonScope::everyone(), "تاريخ اشتباه است"}, // 1404 is a common year
        {"1403/07/  ", "1403/07/05", PersonScope::everyone(), "تاريخ اشتباه است"},
        {"2024/09/22", "2024/09/30", PersonScope::everyone(), "سال 2024 سال شمسي نيست"},
        {"0302/01/01", "1403/07/05", PersonScope::everyone(), "سال 302 خارج از بازه"},
        {"1403/07/01", "1403/07/05", PersonScope::person(999), kUnknownPersonMessage},
        {"1403/07/01", "1403/07/05", PersonScope::group(999), kUnknownGroupMessage},
    };
    for (const Case& c : cases) {
        try {
            ResolveSelection(db, c.from, c.to, c.scope);
            ADD_FAILURE() << c.from << " " << c.to << " accepted";
        } catch (const UserError& e) {
            // rfind with position 0 matches only at the start, so each case checks the beginning
            // of the message.
            EXPECT_EQ(e.message().rfind(c.message, 0), 0u) << c.from << " " << c.to << ": " << e.message();
        }
    }
    // Persian digits and the Gregorian form read as the same days.
    const DayRange persian = ParsePeriod("۱۴۰۳/۰۷/۰۱", "1403/7/5");
    EXPECT_EQ(persian.first, JalaliToDayNumber("1403/07/01"));
    EXPECT_EQ(persian.last, JalaliToDayNumber("1403/07/05"));
    EXPECT_EQ(ParsePeriod("2024-09-22", "2024-09-26").first, persian.first);
}

TEST_P(CalculationRunTest, StoredFiguresOfAKnownDay)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/03", 1);
    db.exec("DELETE FROM IOFILERECORD");
    db.exec("DELETE FROM IOMORKHASI");
    db.exec("DELETE FROM IOMAMORYAT");
    db.exec("UPDATE IOSHIFPERSONEL SET SHIFT_NO = 1");
    // Four punches on the first day only, for the single demo person's card, after every record,
    // leave and mission has been cleared.
    for (const char* t : {"08:02", "12:00", "13:05", "16:40"}) {
        QSqlQuery q
            = db.prepare("INSERT INTO IOFILERECORD (CARDNO, SETIOMODE, IOMDATE, IOSDATE, IOTIME, IOUPDATET) "
                         "VALUES ('00001001', 0, ?, '1403/07/01', ?, 0)");
        q.addBindValue(db.dateTimeParam(DayNumberToDateTime(JalaliToDayNumber("1403/07/01"))));
        q.addBindValue(QString(t));
        db::Database::run(q);
    }
    Calculate(db, "1403/07/01", "1403/07/03");
    QSqlQuery q(db.sql());
    ASSERT_TRUE(q.exec(
        "SELECT In1, Out1, In2, Out2, In3, Working, Hozor, Day FROM IOFILEREPORT WHERE Date = '1403/07/01'"));
    ASSERT_TRUE(q.next());
    // A stored time is a fraction of a day; multiplied by 1440 and rounded, for example 08:02
    // becomes 482 minutes.
    auto minutes = [&](int i) { return static_cast<int>(std::lround(db.dateTimeValue(q.value(i)) * 1440)); };
    EXPECT_EQ(minutes(0), 8 * 60 + 2);
    EXPECT_EQ(minutes(1), 12 * 60);
    EXPECT_EQ(minutes(2), 13 * 60 + 5);
    EXPECT_EQ(minutes(3), 16 * 60 + 40);
    EXPECT_EQ(minutes(4), 0);
    // Working time is 238 minutes from 08:02 to 12:00 plus 175 from 13:05 to 16:00, which is 413
    // minutes, or 6:53.
    EXPECT_EQ(minutes(5), 6 * 60 + 53); // 08:02-12:00 and 13:05-16:00, the break outside presence
    // Presence runs from the first punch to the last: 08:02 to 16:40 is 518 minutes, or 8:38.
    EXPECT_EQ(minutes(6), 8 * 60 + 38);
    EXPECT_EQ(q.value(7).toString(), "يكشنبه");
}

// Runs every TEST_P above once for each engine.
QELVAN_INSTANTIATE_ENGINES(CalculationRunTest);

// A run keeps each person and text of its messages once: every message still
// reads back as it was added, in order, whatever repeats and alternates.
TEST(RunMessages, ReadBackAsAddedAndAppended)
{
    const std::vector<TIOErrors> added = {
        {1, "0001", "Ali", 10, "no day kind"},
        {1, "0001", "Ali", 11, "no day kind"},
        {2, "0002", "Sara", 10, "no day kind"},
        {1, "0001", "Ali", 12, "bad time 08:7"}, // a person again after another
        {1, "0001", "Ali B.", 12, "no day kind"}, // same id, another name
        {3, "", "", 0, ""},
    };
    RunMessages first, second;
    for (size_t i = 0; i < added.size(); ++i)
        (i < 3 ? first : second).add(added[i]);
    first.append(second);
    ASSERT_EQ(first.size(), added.size());
    size_t i = 0;
    for (const TIOErrors& m : first) {
        const TIOErrors& want = added[i++];
        EXPECT_EQ(std::tie(m.PersonId, m.PersonCode, m.PersonName, m.Day, m.Text),
            std::tie(want.PersonId, want.PersonCode, want.PersonName, want.Day, want.Text))
            << i;
    }
    // Iterating must yield exactly as many messages as were added.
    EXPECT_EQ(i, added.size());
}

} // namespace
} // namespace qelvan::calc
