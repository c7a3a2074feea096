/*
 * Tests StorePunches and RunLeaveMissionPass once for each engine the fixture is instantiated
 * with. SetUp enters one working day kind, a 1402 calendar holding every day of month 2, one shift
 * 08:00-16:00 with a 12:00-12:30 break, and employee 00000123 on that shift. Punches are built
 * with At, stored through the Store helper with a stop flag that is never set, and read back from
 * IOFILERECORD and the leave and mission tables. The tests cover midnight, the duplicate window,
 * minute resolution, re-imports, marked punches becoming leave and mission records, single failed
 * writes, concurrent imports, and the undoing of an import when the pass fails or a stop is asked.
 */
#include "punches/punch_store.h"

#include "calendar/jalali_day_number.h"
#include "core/clock_time.h"
#include "core/user_error.h"
#include "punches/log_reader.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <latch>
#include <sstream>

namespace qelvan::punches {
namespace {

using qelvan::testing::EngineTest;

// A punch of a card at a Jalali date and a time H:MM[:SS].
Punch At(const char* card, const char* date, const char* time, PunchKind kind = PunchKind::Punch)
{
    // Splits the clock time in milliseconds into whole minutes of the day and leftover seconds:
    // "8:04:30" gives minute 484 and second 30.
    const Millis clock = ReadTimeStrict(time).value();
    Punch p;
    p.card = card;
    p.day = JalaliToDayNumber(date);
    p.minute = static_cast<int>(clock / kMinute);
    p.second = static_cast<int>(clock % kMinute / kSecond);
    p.kind = kind;
    return p;
}

calc::DayRange Days(const char* first, const char* last)
{
    return {JalaliToDayNumber(first), JalaliToDayNumber(last)};
}

const calc::DayRange kOrdibehesht = Days("1402/02/01", "1402/02/31");

class PunchStoreTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // SetUp stops here when the test is skipped, and db_ is then left empty.
        if (IsSkipped())
            return;
        db_ = std::make_unique<db::Database>(scratch().open());
        // One employee on a day shift 08:00-16:00 with a break 12:00-12:30 in Ordibehesht.
        db().exec("INSERT INTO IODAYKINDS (DayKindID, DayKindText, Holiday) VALUES (1, 'work', 0)");
        // The IDs of 1 used below for CALENDERMASTERID, SHIFT_NO and PERSONELSID refer to these
        // first inserted rows.
        db().exec("INSERT INTO IOCALENDERMASTER (CALENDERMASTERYEAR) VALUES (1402)");
        for (int day = 1; day <= 31; ++day) {
            QSqlQuery q
                = db().prepare("INSERT INTO IOCALENDERDETAIL (CALENDERMASTERID, CALENDERDETAILMONTH, "
                               "CALENDERDETAILIDAY, CALENDERDETAILIDAYTYPE, FDate) VALUES (1, 2, ?, 1, ?)");
            q.addBindValue(day);
            // Each calendar day row carries the encoded day number in FDate, the same number At
            // gives for that date.
            q.addBindValue(*EncodeJalaliDay(1402, 2, day));
            db::Database::run(q);
        }
        db().exec("INSERT INTO IOSHIFTMASTER (SHIFT_NO, calenderMasterID, DIN_FROM, DIN_TO) VALUES (1, 1, "
                  "'12:00', '12:30')");
        db().exec("INSERT INTO IOSHIFTDETAIL (SHIFT_NO, ROW_ID, DAY_KIND, H_ENT1, H_EXT1) VALUES (1, 1, 1, "
                  "'08:00', '16:00')");
        db().exec("INSERT INTO IOPERSONELS (PERSONELSCODE) VALUES ('00000123')");
        // The assignment starts on 1402/01/01, so it covers the whole month 2 range used by the
        // tests.
        db().exec(
            "INSERT INTO IOSHIFPERSONEL (SHIFT_NO, PERSONELSID, SHIFTDATE) VALUES (1, 1, '1402/01/01')");
    }

    db::Database& db() { return *db_; }

    // Defaults to a duplicate window of 1 minute and to the days of month 2 of 1402; passing
    // std::nullopt stores without a range.
    StoreResult Store(
        std::vector<Punch> punches, int window = 1, std::optional<calc::DayRange> range = kOrdibehesht)
    {
        StoreRequest r;
        r.punches = std::move(punches);
        r.duplicateWindow = window;
        r.range = range;
        // A stop flag that nothing sets, so the store never stops early.
        static const std::atomic<bool> never{false};
        return StorePunches(db(), r, never);
    }

    // Lists the stored times of a date in order; a non-zero SETIOMODE is appended as "*" and the
    // mode, so a bare "08:00" is a punch with no mark left on it.
    std::vector<std::string> Stored(const char* date)
    {
        QSqlQuery q
            = db().prepare("SELECT IOTIME, SETIOMODE FROM IOFILERECORD WHERE IOSDATE = ? ORDER BY IOTIME");
        q.addBindValue(QString(date));
        db::Database::run(q);
        std::vector<std::string> v;
        while (q.next())
            v.push_back(q.value(0).toString().toStdString()
                + (q.value(1).toInt() ? "*" + q.value(1).toString().toStdString() : ""));
        return v;
    }

    // Lists each leave or mission record as "date from-to value"; the last column is named Kasr in
    // IOMORKHASI and kasr in the other table, so the name is chosen by table.
    std::vector<std::string> Records(const char* table)
    {
        QSqlQuery q(db().sql());
        EXPECT_TRUE(q.exec(
            QString("SELECT MAMORYATFROMDATE, MAMORYATFROMH, MAMORYATTOH, %1 FROM %2 ORDER BY MAMORYATFROMH")
                .arg(QString(table) == "IOMORKHASI" ? "Kasr" : "kasr", table)));
        std::vector<std::string> v;
        while (q.next())
            v.push_back((q.value(0).toString() + " " + q.value(1).toString() + "-" + q.value(2).toString()
                + " " + q.value(3).toString())
                            .toStdString());
        return v;
    }

    int Count(const char* table)
    {
        QSqlQuery q(db().sql());
        EXPECT_TRUE(q.exec(QString("SELECT COUNT(*) FROM %1").arg(table)));
        // -1 means the count query returned no row.
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Makes every insert into the table fail with the given message: an SQLite trigger raising
    // ABORT, or on the other engine a PL/pgSQL trigger function raising an exception.
    void RefuseInserts(const char* table, const char* why)
    {
        if (db().endpoint().engine == db::Engine::SQLite) {
            db().exec(
                QString("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, '%2'); END")
                    .arg(table, why));
        } else {
            db().exec(QString("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION '%1'; "
                              "END $$ LANGUAGE plpgsql")
                          .arg(why));
            db().exec(
                QString("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION refuse()")
                    .arg(table));
        }
    }

private:
    std::unique_ptr<db::Database> db_;
};

// Two days whose marked punches make two hourly leaves and a mission.
std::vector<Punch> MarkedDays()
{
    return {
        At("00000123", "1402/02/10", "08:30",
            PunchKind::Leave), // first of the day: leave from the shift start
        At("00000123", "1402/02/10", "16:00"), At("00000123", "1402/02/11", "08:00"),
        At("00000123", "1402/02/11", "11:30", PunchKind::Leave), // leave until the next punch, over the break
        At("00000123", "1402/02/11", "13:00"),
        At("00000123", "1402/02/11", "15:00", PunchKind::Mission), // a mission to the end of the shift
    };
}

// The 30 on the second leave equals the 12:00-12:30 break lying inside 11:30-13:00; the first
// leave runs from the shift start at 08:00 to the marked punch.
const std::vector<std::string> kMarkedLeaves = {"1402/02/10 08:00-08:30 0", "1402/02/11 11:30-13:00 30"};
const std::vector<std::string> kMarkedMissions = {"1402/02/11 15:00-16:00 0"};

// A punch at 00:00 is stored as 23:59 of the day before, across month and
// year ends; the range is checked on the day the punch was made.
TEST_P(PunchStoreTest, MidnightIsStoredAsTheEndOfTheDayBefore)
{
    struct Case {
        const char* date;
        const char* time;
        std::optional<calc::DayRange> range;
        const char* storedDate;
        const char* storedTime;
    };
    // The cases cross a month end, a year end into 1401/12/29 and a leap year's 1403/12/30; the
    // year-end cases pass no range, so their days are accepted.
    const Case cases[] = {
        {"1402/02/17", "00:00", kOrdibehesht, "1402/02/16", "23:59"},
        {"1402/02/01", "00:00", kOrdibehesht, "1402/01/31", "23:59"},
        {"1402/01/01", "00:00", std::nullopt, "1401/12/29", "23:59"},
        {"1404/01/01", "00:00", std::nullopt, "1403/12/30", "23:59"}, // 1403 is a leap year
        {"1402/02/17", "00:00:59", kOrdibehesht, "1402/02/16", "23:59"},
        {"1402/02/17", "00:01", kOrdibehesht, "1402/02/17", "00:01"},
        {"1402/03/01", "00:00", kOrdibehesht, nullptr, nullptr}, // outside the range: not stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        // The table is emptied for each case, so Stored and the IOMDATE query see only this case's
        // row.
        db().exec("DELETE FROM IOFILERECORD");
        const StoreResult r = Store({At("00000123", c.date, c.time)}, 1, c.range);
        if (!c.storedDate) {
            // A punch outside the range is not even visited, so it counts neither as stored nor as
            // a duplicate.
            EXPECT_EQ(r.visited, 0);
            EXPECT_EQ(Count("IOFILERECORD"), 0);
            continue;
        }
        EXPECT_EQ(r.stored, 1);
        EXPECT_EQ(Stored(c.storedDate), std::vector<std::string>{c.storedTime});
        QSqlQuery q(db().sql());
        ASSERT_TRUE(q.exec("SELECT IOMDATE FROM IOFILERECORD"));
        ASSERT_TRUE(q.next());
        // IOMDATE holds the stored date and time as one value: the day's date-time plus the stored
        // time's milliseconds over kDay, so 23:59 adds 86340000/86400000.
        EXPECT_NEAR(db().dateTimeValue(q.value(0)),
            DayNumberToDateTime(JalaliToDayNumber(c.storedDate))
                + static_cast<double>(ReadTimeStrict(c.storedTime).value()) / kDay,
            1e-6);
    }
}

TEST_P(PunchStoreTest, TheDuplicateWindowIsInclusiveAndClippedAtTheDaysEnds)
{
    // These three punches stay for all cases, and each case that is stored stays too, so later
    // cases are compared against it: 08:02 and 07:58 are stored first, and the 08:01 case with
    // window 0 then finds no punch in its own minute.
    Store({At("00000123", "1402/02/10", "08:00"), At("00000123", "1402/02/10", "23:49"),
        At("00000123", "1402/02/11", "00:05")});
    struct Case {
        const char* date;
        const char* time;
        int window; // minutes
        bool stored;
    };
    const Case cases[] = {
        {"1402/02/10", "08:01", 1, false}, {"1402/02/10", "07:59", 1, false},
        {"1402/02/10", "08:02", 1, true}, {"1402/02/10", "07:58", 1, true},
        {"1402/02/10", "08:01", 0, true}, // 0: only the same minute
        {"1402/02/10", "23:59", 10, false}, // tested against 23:49 .. 23:59
        {"1402/02/11", "00:01", 10, false}, // clipped at 00:00
    };
    // With window w a new punch is a duplicate when a stored punch of the card on that day lies
    // within w minutes on either side, ends included: 08:01 and 07:59 are within 1 of 08:00, while
    // 08:02 is not; 23:59 with window 10 reaches back exactly to 23:49.
    for (const Case& c : cases) {
        const StoreResult r = Store({At("00000123", c.date, c.time)}, c.window);
        EXPECT_EQ(r.stored, c.stored ? 1 : 0) << c.date << ' ' << c.time;
        EXPECT_EQ(r.duplicates, c.stored ? 0 : 1);
    }
    // Within one run the punches stored earlier count too.
    const StoreResult same
        = Store({At("00000123", "1402/02/12", "09:00"), At("00000123", "1402/02/12", "09:01")});
    // 09:01 lies within one minute of the 09:00 stored earlier in this same call.
    EXPECT_EQ(same.stored, 1);
    EXPECT_EQ(same.duplicates, 1);
}

// Seconds are not kept: a punch is compared and stored in whole minutes.
TEST_P(PunchStoreTest, TimesAreStoredAsHoursAndMinutes)
{
    Store({At("00000123", "1402/02/12", "08:04")});
    // 8:04:30 becomes 08:04 and duplicates the earlier punch; 9:30:59 is stored as 09:30, and the
    // plain 09:30 after it is then its duplicate.
    const StoreResult r = Store({At("00000123", "1402/02/12", "8:04:30"),
        At("00000123", "1402/02/12", "9:30:59"), At("00000123", "1402/02/12", "09:30")});
    EXPECT_EQ(r.stored, 1);
    EXPECT_EQ(r.duplicates, 2);
    EXPECT_EQ(Stored("1402/02/12"), (std::vector<std::string>{"08:04", "09:30"}));
}

TEST_P(PunchStoreTest, ImportingTheSameFileAgainStoresNothing)
{
    std::ifstream in(std::string(QELVAN_TEST_DATA) + "/punches/layout_b.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const LogReadResult read = ReadLog(s.str(), LogLayout::B, MarkerCards{"99999998", "99999999"});
    const StoreResult first = Store(read.rows);
    // The six rows the log reader test expects from this fixture.
    EXPECT_EQ(first.stored, 6);
    const StoreResult second = Store(read.rows);
    EXPECT_EQ(second.stored, 0);
    // The second run finds every row already stored within the window.
    EXPECT_EQ(second.duplicates, 6);
}

TEST_P(PunchStoreTest, MarkedPunchesBecomeHourlyLeaveAndMission)
{
    const StoreResult r = Store(MarkedDays());
    // An ASSERT, because the pass counts below mean nothing if the pass did not run.
    ASSERT_TRUE(r.passRan);
    EXPECT_EQ(r.pass.leaves, 2);
    EXPECT_EQ(r.pass.missions, 1);
    EXPECT_EQ(Records("IOMORKHASI"), kMarkedLeaves);
    EXPECT_EQ(Records("IOMAMORYAT"), kMarkedMissions);
    // The marks are spent: the calculation sees ordinary punches.
    EXPECT_EQ(Stored("1402/02/11"), (std::vector<std::string>{"08:00", "11:30", "13:00", "15:00"}));

    // Running the pass again adds nothing.
    static const std::atomic<bool> never{false};
    const PassResult again = RunLeaveMissionPass(db(), kOrdibehesht, never);
    // A second pass over the same range finds the records already there and adds none.
    EXPECT_EQ(again.leaves + again.missions, 0);
}

TEST_P(PunchStoreTest, WithoutACompleteRangeThePassDoesNotRun)
{
    const StoreResult r = Store(
        {At("00000123", "1402/02/10", "10:00", PunchKind::Leave), At("00000123", "1402/02/10", "12:00")}, 1,
        std::nullopt);
    // Without a range the punches are still stored; only the pass is left out.
    EXPECT_EQ(r.stored, 2);
    EXPECT_FALSE(r.passRan);
    EXPECT_TRUE(Records("IOMORKHASI").empty());
}

TEST_P(PunchStoreTest, APunchThatCannotBeWrittenIsCountedAndTheOthersStay)
{
    // The trigger fails inserts for card 00000666 only, so the other rows show that one failed
    // write does not undo the rest.
    if (db().endpoint().engine == db::Engine::SQLite) {
        db().exec("CREATE TRIGGER refuse BEFORE INSERT ON IOFILERECORD WHEN NEW.CARDNO = '00000666' "
                  "BEGIN SELECT RAISE(ABORT, 'card refused'); END");
    } else {
        db().exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.CARDNO = '00000666' THEN "
                  "RAISE EXCEPTION 'card refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        db().exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON IOFILERECORD FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    Punch noTime = At("00000123", "1402/02/10", "09:00");
    // Minute 1447 lies past the end of a day; the store must refuse it before writing.
    noTime.minute = 24 * 60 + 7; // a reader's fault must not reach the table
    const StoreResult r = Store({At("00000123", "1402/02/10", "08:00"), At("00000666", "1402/02/10", "08:00"),
        At("00000123", "1402/02/10", "16:00"), noTime});
    EXPECT_EQ(r.stored, 2);
    EXPECT_EQ(r.failed, 2);
    ASSERT_EQ(r.failures.size(), 2);
    // The order of the failures is not fixed, so the trigger's message may be in either entry.
    EXPECT_TRUE(r.failures[0].contains("card refused") || r.failures[1].contains("card refused"));
    EXPECT_EQ(Stored("1402/02/10"), (std::vector<std::string>{"08:00", "16:00"}));
}

TEST_P(PunchStoreTest, TwoImportsOfTheSameRowsAtOnceStoreThemOnce)
{
    std::vector<Punch> rows = MarkedDays();
    // Punches of cards that are nobody's make the two runs overlap longer.
    std::vector<std::string> cards;
    // 300 cards, 00005000 to 00005299, with no employee row; they are stored as punches but give
    // the pass nothing to do.
    for (int i = 0; i < 300; ++i)
        cards.push_back(QString::asprintf("%08d", 5000 + i).toStdString());
    for (const std::string& card : cards)
        rows.push_back(At(card.c_str(), "1402/02/12", "09:00"));

    const QString connection = scratch().connectionString();
    std::latch together(2);
    // Each thread opens its own connection, builds the same request and waits at the latch, so
    // both StorePunches calls start together.
    auto import = [&] {
        db::Database own = db::Database::open(connection); // a connection of this thread
        StoreRequest r;
        r.punches = rows;
        r.range = kOrdibehesht;
        static const std::atomic<bool> never{false};
        together.arrive_and_wait();
        return StorePunches(own, r, never);
    };
    auto first = std::async(std::launch::async, import);
    auto second = std::async(std::launch::async, import);
    const StoreResult a = first.get();
    const StoreResult b = second.get();

    // Each row is stored by exactly one run and reported as a duplicate by the other, so both sums
    // equal the row count, the table holds each row once, and the leaves and missions are written
    // once.
    EXPECT_EQ(a.stored + b.stored, static_cast<int>(rows.size()));
    EXPECT_EQ(a.duplicates + b.duplicates, static_cast<int>(rows.size()));
    EXPECT_EQ(Count("IOFILERECORD"), static_cast<int>(rows.size()));
    EXPECT_EQ(Records("IOMORKHASI"), kMarkedLeaves);
    EXPECT_EQ(Records("IOMAMORYAT"), kMarkedMissions);
}

TEST_P(PunchStoreTest, AFailureInTheLeaveAndMissionPassKeepsNothingOfTheImport)
{
    // This punch comes from a separate, completed call and must survive the failing one.
    Store({At("00000123", "1402/02/09", "08:00")}); // an earlier import stays
    // The leaves are written before the missions: both must go.
    RefuseInserts("IOMAMORYAT", "mission refused");
    try {
        Store(MarkedDays());
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        // The database's message reaches the UserError detail.
        EXPECT_NE(e.detail().find("mission refused"), std::string::npos) << e.detail();
    }
    // Only the earlier punch remains: the punches written in the failing call are undone along
    // with its leaves.
    EXPECT_EQ(Count("IOFILERECORD"), 1);
    EXPECT_EQ(Stored("1402/02/09"), std::vector<std::string>{"08:00"});
    EXPECT_EQ(Count("IOMORKHASI"), 0);
    EXPECT_EQ(Count("IOMAMORYAT"), 0);
}

TEST_P(PunchStoreTest, AStopKeepsNothingOfTheImport)
{
    // A second employee, so that a stop asked during the pass is seen by it.
    db().exec("INSERT INTO IOPERSONELS (PERSONELSCODE) VALUES ('00000124')");
    Store({At("00000123", "1402/02/09", "08:00")});
    // The fourth argument is the progress callback of the storing loop and the fifth, after an
    // empty placeholder, that of the pass; halt sets stop on its first call, so the run stops in
    // the chosen phase.
    for (const bool duringPass : {false, true}) {
        SCOPED_TRACE(duringPass ? "during the pass" : "during the store");
        std::atomic<bool> stop{false};
        const LoopProgress halt = [&stop](int64_t, int64_t) { stop = true; };
        StoreRequest r;
        r.punches = MarkedDays();
        r.range = kOrdibehesht;
        const StoreResult result
            = duringPass ? StorePunches(db(), r, stop, {}, halt) : StorePunches(db(), r, stop, halt);
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.stored, 0);
        // Nothing of the stopped call stays, so the second iteration starts from the same state as
        // the first.
        EXPECT_EQ(Count("IOFILERECORD"), 1);
        EXPECT_EQ(Count("IOMORKHASI") + Count("IOMAMORYAT"), 0);
    }
}

// Runs each TEST_P of PunchStoreTest once for every parameter this macro supplies.
QELVAN_INSTANTIATE_ENGINES(PunchStoreTest);

} // namespace
} // namespace qelvan::punches
