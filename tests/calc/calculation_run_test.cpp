#include "calc/calculation_run.h"
#include "calc/engine/texts.h"
#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "demo/demo_data.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qelvan::calc {
namespace {

using qelvan::testing::EngineTest;

int Scalar(db::Database& db, const QString& sql)
{
    QSqlQuery q(db.sql());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    EXPECT_TRUE(q.next());
    return q.value(0).toInt();
}

class CalculationRunTest : public EngineTest {
protected:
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

    static RunReport Calculate(db::Database& db, const char* from, const char* to,
        Scope scope = Scope::Everyone, int id = 0, const std::atomic<bool>* stopFlag = nullptr,
        const RunProgress& progress = {})
    {
        RunRequest request;
        request.selection.FromJalali = from;
        request.selection.ToJalali = to;
        request.selection.scope = scope;
        request.selection.PersonId = scope == Scope::Person ? id : 0;
        request.selection.GroupId = scope == Scope::Group ? id : 0;
        ResolveWorkSelection(db, request.selection);
        static const std::atomic<bool> never{false};
        return CalculatePersons(db, request, stopFlag ? *stopFlag : never, progress);
    }
};

TEST_P(CalculationRunTest, OnePersonReplacesExactlyThatPersonsRowsOfThePeriod)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/20");
    const RunReport all = Calculate(db, "1403/07/01", "1403/07/20");
    EXPECT_EQ(all.persons, 4);
    EXPECT_EQ(all.rows, 80);
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT"), 80);
    db.exec("UPDATE IOFILEREPORT SET ShiftName = 'old'");

    const RunReport one = Calculate(db, "1403/07/05", "1403/07/14", Scope::Person, 2);
    EXPECT_EQ(one.persons, 1);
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
}

TEST_P(CalculationRunTest, AStopDuringLoadingLeavesTheOldRows)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/10");
    Calculate(db, "1403/07/01", "1403/07/10");
    db.exec("UPDATE IOFILEREPORT SET ShiftName = 'old'");
    std::atomic<bool> stop{false};
    const RunReport r = Calculate(
        db, "1403/07/01", "1403/07/10", Scope::Everyone, 0, &stop, [&](int percent, const QString&) {
            if (percent == 0)
                stop = true;
        });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT WHERE ShiftName = 'old'"), 40);
}

TEST_P(CalculationRunTest, AStopWhileStoringRollsBack)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/10", 70);
    Calculate(db, "1403/07/01", "1403/07/10");
    db.exec("UPDATE IOFILEREPORT SET ShiftName = 'old'");
    std::atomic<bool> stop{false};
    const RunReport r = Calculate(
        db, "1403/07/01", "1403/07/10", Scope::Everyone, 0, &stop, [&](int percent, const QString&) {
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
    if (db.endpoint().engine == db::Engine::SQLite) {
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON IOFILEREPORT WHEN NEW.PersonID = 3 "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    } else {
        db.exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.PersonID = 3 THEN "
                "RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON IOFILEREPORT FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    try {
        Calculate(db, "1403/07/01", "1403/07/10");
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        EXPECT_NE(e.detail().find("disk full"), std::string::npos) << e.detail();
    }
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
    EXPECT_EQ(r.rows, 2 * 21);
    EXPECT_EQ(Scalar(db, "SELECT DayType FROM IOFILEREPORT WHERE PersonID = 1 AND Date = '1404/01/01'"), 1);
    EXPECT_EQ(Scalar(db, "SELECT DayType FROM IOFILEREPORT WHERE PersonID = 1 AND Date = '1403/12/22'"), 0);
}

TEST_P(CalculationRunTest, AGroupWhoseMembersAllLeftSelectsNobody)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/05", 3);
    db.exec("UPDATE IOPERSONELS SET PERSONELSTARIKHTARK = '1403/06/01' WHERE GROUPSID = 1");
    WorkSelection s;
    s.FromJalali = "1403/07/01";
    s.ToJalali = "1403/07/05";
    s.scope = Scope::Group;
    s.GroupId = 1;
    ResolveWorkSelection(db, s);
    EXPECT_EQ(s.PersonIdList(), "0");
    EXPECT_EQ(s.CardCodeList(), "''");
    EXPECT_FALSE(s.Filter.isEveryone());
    EXPECT_FALSE(s.Filter.includes(1));
    EXPECT_EQ(Calculate(db, "1403/07/01", "1403/07/05", Scope::Group, 1).persons, 0);

    s.scope = Scope::Person;
    s.PersonId = 1;
    ResolveWorkSelection(db, s);
    EXPECT_EQ(s.PersonIdList(), "1");
    EXPECT_EQ(s.CardCodeList(), ""); // left: no code, but still the id
    s.FromJalali = "    /  /  ";
    try {
        ResolveWorkSelection(db, s);
        ADD_FAILURE();
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), kNoPeriodMessage);
    }
}

TEST_P(CalculationRunTest, StoredFiguresOfAKnownDay)
{
    db::Database db = OpenWithDemo("1403/07/01", "1403/07/03", 1);
    db.exec("DELETE FROM IOFILERECORD");
    db.exec("DELETE FROM IOMORKHASI");
    db.exec("DELETE FROM IOMAMORYAT");
    db.exec("UPDATE IOSHIFPERSONEL SET SHIFT_NO = 1");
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
    auto minutes = [&](int i) { return static_cast<int>(std::lround(db.dateTimeValue(q.value(i)) * 1440)); };
    EXPECT_EQ(minutes(0), 8 * 60 + 2);
    EXPECT_EQ(minutes(1), 12 * 60);
    EXPECT_EQ(minutes(2), 13 * 60 + 5);
    EXPECT_EQ(minutes(3), 16 * 60 + 40);
    EXPECT_EQ(minutes(4), 0);
    EXPECT_EQ(minutes(5), 6 * 60 + 53); // 08:02-12:00 and 13:05-16:00, the break outside presence
    EXPECT_EQ(minutes(6), 8 * 60 + 38);
    EXPECT_EQ(q.value(7).toString(), "يكشنبه");
}

QELVAN_INSTANTIATE_ENGINES(CalculationRunTest);

} // namespace
} // namespace qelvan::calc
