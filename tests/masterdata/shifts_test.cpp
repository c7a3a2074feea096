/*
 * Tests for shift master data. Pure helpers for clock text and day lengths run once, and the
 * service tests run on each engine against a scratch database. The fixture opens the database in
 * SetUp and seeds day kinds 0 and 2, which shift detail rows and their checks refer to. count and
 * text run scalar queries, and expectRefusal requires a call to throw FieldRefusal naming a given
 * message and column. Several tests check that a refused save leaves the stored rows as they were.
 */
#include "masterdata/shifts.h"

#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/database.h"
#include "masterdata/calendars.h"
#include "masterdata/organisation_settings.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qelvan::masterdata {
namespace {

using testing::EngineTest;

class ShiftServiceTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base class has skipped this engine, setup stops before any database is opened.
        if (IsSkipped())
            return;
        db_ = std::make_unique<db::Database>(scratch().open());
        DayKindService kinds(*db_);
        // Kinds 0 and 2 exist for the detail rows below. Kind 9 is left absent so a row naming it
        // is refused.
        for (int id : {0, 2}) {
            services::Record k{{"DayKindID", id}, {"DayKindText", id == 0 ? "عادي" : "پنجشنبه"},
                {"Holiday", 0}, {"Color", 0}};
            kinds.save(k, true);
        }
    }
    void TearDown() override
    {
        // The connection is released before the base class tears down the scratch database.
        db_.reset();
        EngineTest::TearDown();
    }

    int count(const QString& sql)
    {
        QSqlQuery q(db_->sql());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        EXPECT_TRUE(q.next());
        return q.value(0).toInt();
    }

    QString text(const QString& sql)
    {
        QSqlQuery q(db_->sql());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0).toString() : QString("<none>");
    }

    // A save that does not throw is recorded as a failure. Any exception other than FieldRefusal
    // escapes and fails the test.
    static void expectRefusal(
        const std::function<void()>& save, const std::string& message, const QString& box)
    {
        try {
            save();
            ADD_FAILURE() << "accepted; expected " << message;
        } catch (const services::FieldRefusal& e) {
            EXPECT_EQ(e.message(), message);
            EXPECT_EQ(e.column(), box);
        }
    }

    std::unique_ptr<db::Database> db_;
};

TEST(ShiftClock, TimesAreKeptAsFiveCharacters)
{
    // The bool asks for a time of day. With it, hour 24 is refused; without it, hours up to 99
    // pass. Minutes of 60 or more are always refused here. A one-digit hour is padded and spaces
    // are trimmed. A null expected value means a refusal.
    const std::tuple<const char*, bool, const char*> cases[] = {
        {"8:30", true, "08:30"},
        {"08:30", true, "08:30"},
        {" 23:59 ", true, "23:59"},
        {"  :  ", true, ""},
        {"", false, ""},
        {"24:00", true, nullptr},
        {"24:00", false, "24:00"},
        {"99:59", false, "99:59"},
        {"8:60", false, nullptr},
        {"ab:cd", true, nullptr},
    };
    for (const auto& [typed, timeOfDay, kept] : cases) {
        const std::optional<QString> t = NormalisedClock(typed, timeOfDay);
        // value_or makes an unexpected refusal show up as text in the failure message.
        if (kept)
            EXPECT_EQ(t.value_or("<refused>").toStdString(), kept) << typed;
        else
            EXPECT_FALSE(t) << typed;
    }
}

TEST(DayLengthText, MinutesShownAsClockAndAsWholeHours)
{
    // 450 minutes is 7 hours 30, shown as "07:30"; it counts as 8 whole hours, while 420 gives
    // exactly 7.
    EXPECT_EQ(MinutesAsClock(450), "07:30");
    EXPECT_EQ(MinutesAsWholeHours(450), 8);
    EXPECT_EQ(MinutesAsClock(0), "00:00");
    EXPECT_EQ(MinutesAsWholeHours(420), 7);
    // "7:30" reads as 7 × 60 + 30 = 450. A blank mask and 75 minutes are both refused with
    // UserError.
    EXPECT_EQ(ReadLimitedDayBox("7:30"), 450);
    EXPECT_THROW(ReadLimitedDayBox("  :  "), UserError);
    EXPECT_THROW(ReadLimitedDayBox("7:75"), UserError);
}

TEST_P(ShiftServiceTest, HeaderChecksInTheirOrder)
{
    ShiftService service(*db_);
    struct Case {
        const char* number;
        const char* name;
        const char* message;
        const char* box;
    };
    // The first case leaves both boxes blank and expects the name message, so the name is checked
    // before the number. Zero and non-digit text fail the number's form check.
    const Case cases[] = {
        {"", "", kNoShiftNameMessage, "DESCRIPT"},
        {"", "اداري", kNoShiftNumberMessage, "SHIFT_NO"},
        {"0", "اداري", kShiftNumberFormMessage, "SHIFT_NO"},
        {"يک", "اداري", kShiftNumberFormMessage, "SHIFT_NO"},
    };
    for (const Case& c : cases) {
        services::Record r{{"SHIFT_NO", c.number}, {"DESCRIPT", c.name}};
        // An empty list of detail rows, saved as an insert.
        expectRefusal([&] { service.save(r, {}, true); }, c.message, c.box);
    }
    services::Record first{{"SHIFT_NO", "4"}, {"DESCRIPT", "اداري"}};
    service.save(first, {}, true);
    services::Record again{{"SHIFT_NO", "4"}, {"DESCRIPT", "دوم"}};
    // A second shift with the same number is refused at SHIFT_NO.
    expectRefusal([&] { service.save(again, {}, true); }, kShiftNumberTakenMessage, "SHIFT_NO");
    services::Record late{{"SHIFT_NO", "5"}, {"DESCRIPT", "عصر"}, {"DIN_FROM", "25:00"}};
    // The meal-break start is read as a time of day, so 25:00 is refused at DIN_FROM.
    expectRefusal([&] { service.save(late, {}, true); },
        "شروع زمان صرف غذا را به صورت ساعت و دقيقه (HH:mm) وارد کنيد", "DIN_FROM");
    // Only the shift numbered 4 was stored.
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOSHIFTMASTER"), 1);
}

TEST_P(ShiftServiceTest, ASavedShiftKeepsItsCalendarNameTimesAndRows)
{
    CalendarService calendars(*db_);
    services::Record calendar{
        {"CALENDERMASTERYEAR", "1403"}, {"CALENDERMASTERNAME", "تقويم کاري"}, {"FIRSTDAY", "0"}};
    // The calendar is saved first so the shift can refer to its key through calenderMasterID.
    const int calendarId = calendars.save(calendar, true).toInt();

    ShiftService service(*db_);
    services::Record shift{{"SHIFT_NO", "7"}, {"DESCRIPT", " روزانه "},
        {"calenderMasterID", QString::number(calendarId)}, {"MAX_LATE", "0:10"}, {"DIN_FROM", "12:00"},
        {"MaxLateMonth", "60"}, {"IsLoopShift", 1}, {"ForgetTime", 2}};
    // The middle row is blank with an empty clock mask and yields no detail row, so two rows are
    // stored.
    QList<services::Record> rows{
        {{"ROW_ID", "1"}, {"DAY_KIND", "0"}, {"H_ENT1", "8:00"}, {"H_EXT1", "16:00"}, {"CheckRound", 1}},
        {{"ROW_ID", ""}, {"DAY_KIND", ""}, {"H_ENT1", "  :  "}}, // left empty: no row
        {{"ROW_ID", "2"}, {"DAY_KIND", "2"}, {"H_ENT1", "08:00"}, {"H_EXT1", "13:00"}},
    };
    service.save(shift, rows, true);
    // The calendar's name is copied onto the shift row; the description is trimmed and MAX_LATE is
    // padded to five characters.
    EXPECT_EQ(text("SELECT CalenderName FROM IOSHIFTMASTER WHERE SHIFT_NO = 7"), "تقويم کاري");
    EXPECT_EQ(text("SELECT DESCRIPT FROM IOSHIFTMASTER"), "روزانه");
    EXPECT_EQ(count("SELECT HAS_HOLIDAY FROM IOSHIFTMASTER"), 1);
    EXPECT_EQ(text("SELECT MAX_LATE FROM IOSHIFTMASTER"), "00:10");
    EXPECT_EQ(count("SELECT ForgetTime FROM IOSHIFTMASTER"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOSHIFTDETAIL WHERE SHIFT_NO = 7"), 2);
    EXPECT_EQ(text("SELECT H_ENT1 FROM IOSHIFTDETAIL WHERE ROW_ID = 1"), "08:00");

    // A time row without its number or its day kind stops the whole save.
    struct Bad {
        services::Record row;
        const char* message;
        const char* box;
    };
    const Bad bad[] = {
        {{{"DAY_KIND", "0"}, {"H_ENT1", "09:00"}}, kNoRowIdMessage, "ROW_ID"},
        {{{"ROW_ID", "3"}, {"H_ENT1", "09:00"}}, kNoDayKindMessage, "DAY_KIND"},
        {{{"ROW_ID", "3"}, {"DAY_KIND", "9"}}, "نوع روزي با ترتيب 9 وجود ندارد", "DAY_KIND"},
        {{{"ROW_ID", "3"}, {"DAY_KIND", "0"}, {"H_EXT2", "7:75"}},
            "خروج دوم را به صورت ساعت و دقيقه (HH:mm) وارد کنيد", "H_EXT2"},
    };
    // Each bad row is appended to the stored rows together with a changed description. The refusal
    // must keep both the old description and the two stored rows, so the header and its rows
    // succeed or fail together.
    for (const auto& [row, message, box] : bad) {
        services::Record edit = service.load().first();
        edit.insert("DESCRIPT", "تغيير نبايد بماند");
        QList<services::Record> details = service.loadDetails(7);
        details << row;
        expectRefusal([&] { service.save(edit, details, false); }, message, box);
    }
    EXPECT_EQ(text("SELECT DESCRIPT FROM IOSHIFTMASTER"), "روزانه");
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOSHIFTDETAIL"), 2);

    // Removing the shift takes its rows and bands.
    BandService bands(*db_, 7);
    services::Record band{{"Type", "1"}, {"Zarib", "1.4"}};
    bands.save(band, true);
    // Removing shift 7 must delete its detail rows and its band, so the two counts add up to 0.
    service.remove(7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOSHIFTDETAIL") + count("SELECT COUNT(*) FROM IOShiftsZaribs"), 0);
}

TEST_P(ShiftServiceTest, BandsBelongToTheChosenShift)
{
    ShiftService shifts(*db_);
    for (const char* number : {"1", "2"}) {
        services::Record s{{"SHIFT_NO", number}, {"DESCRIPT", QString("شيفت ") + number}};
        shifts.save(s, {}, true);
    }
    BandService bands(*db_);
    services::Record orphan{{"Type", "1"}};
    // A band service with no shift chosen refuses to save.
    EXPECT_THROW(bands.save(orphan, true), UserError);

    bands.setShift(2);
    services::Record empty{{"Type", QVariant()}, {"Zarib", "يک"}, {"minT", "0:30"}, {"IsPelekani", true}};
    // The null Type later saves as 0, so this refusal comes from the Zarib text.
    EXPECT_THROW(bands.save(empty, true), services::FieldRefusal);
    empty.insert("Zarib", "1/5"); // the Persian way of writing 1.5
    bands.save(empty, true);
    services::Record late{{"Type", 6}, {"Zarib", "2"}, {"maxT", "1:00"}};
    bands.save(late, true);
    const QList<services::Record> stored = bands.load();
    ASSERT_EQ(stored.size(), 2);
    // The stored band has a null Type kept as 0, SHIFT_NO taken from setShift, minT padded, and
    // true stored as 1.
    EXPECT_EQ(stored[0].value("Type").toInt(), 0);
    EXPECT_EQ(stored[0].value("SHIFT_NO").toInt(), 2);
    EXPECT_EQ(stored[0].value("minT").toString(), "00:30");
    EXPECT_EQ(stored[0].value("IsPelekani").toInt(), 1);
    EXPECT_DOUBLE_EQ(stored[0].value("Zarib").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(stored[1].value("Zarib").toDouble(), 2.0);
    bands.setShift(1);
    // Bands are filtered by the chosen shift, so shift 1 has none.
    EXPECT_TRUE(bands.load().isEmpty());
    services::Record wrongType{{"Type", 8}};
    // Type 6 was accepted above and 8 is refused.
    EXPECT_THROW(bands.save(wrongType, true), services::FieldRefusal);
}

TEST_P(ShiftServiceTest, DaysOfAnEmployeeInDateOrderWithTheirDate)
{
    ShiftService shifts(*db_);
    services::Record s{{"SHIFT_NO", "3"}, {"DESCRIPT", "عصر"}};
    shifts.save(s, {}, true);
    // The person is inserted with plain SQL, and the generated id is read back as the largest
    // PERSONELSID.
    db_->exec(
        "INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES) VALUES ('00000001', "
        "'a', 'b')");
    const int person = count("SELECT MAX(PERSONELSID) FROM IOPERSONELS");
    ShiftDayService days(*db_, person);
    // Dates are given out of order, plus one empty date, to check the sort order on load.
    for (const char* date : {"1403/07/09", "1403/07/02", ""}) {
        services::Record d{{kDayDateField, date}, {"ShiftMasterId", "3"}};
        days.save(d, true);
    }
    services::Record wrong{{kDayDateField, "1403/07/32"}, {"ShiftMasterId", "3"}};
    // Day 32 of month 7 is refused at the date field; shift 4 was never saved, so it is refused at
    // ShiftMasterId.
    expectRefusal([&] { days.save(wrong, true); }, std::string(kWrongDateMessage), kDayDateField);
    services::Record noShift{{kDayDateField, "1403/07/03"}, {"ShiftMasterId", "4"}};
    expectRefusal([&] { days.save(noShift, true); }, "شيفتي با شماره 4 وجود ندارد", "ShiftMasterId");

    // The two refused days add nothing, leaving three rows sorted by FDate. The dateless day has
    // FDate 0 and comes first.
    const QList<services::Record> stored = days.load();
    ASSERT_EQ(stored.size(), 3);
    // A day saved without a date keeps 0 and shows no date.
    EXPECT_EQ(stored[0].value("FDate").toInt(), 0);
    EXPECT_EQ(stored[0].value(kDayDateField).toString(), "");
    EXPECT_EQ(stored[1].value(kDayDateField).toString(), "1403/07/02");
    EXPECT_EQ(stored[1].value("FDate").toInt(), JalaliToDayNumber("1403/07/02"));
    EXPECT_EQ(stored[2].value(kDayDateField).toString(), "1403/07/09");
    days.setPerson(person + 1);
    services::Record stranger{{kDayDateField, "1403/07/05"}};
    // A person id that was never inserted makes the save fail with UserError.
    EXPECT_THROW(days.save(stranger, true), UserError);
}

TEST_P(ShiftServiceTest, DayLengthsLiveInTheOrganisationRow)
{
    // A fresh organisation row reads 0 limited minutes.
    EXPECT_EQ(ReadDayLengths(*db_).limitedMinutes, 0);
    SetLimitedDayMinutes(*db_, ReadLimitedDayBox("7:30"));
    SetTimeOfDay(*db_, "7:20");
    const DayLengths d = ReadDayLengths(*db_);
    EXPECT_EQ(d.limitedMinutes, 450);
    EXPECT_EQ(d.timeOfDay, "07:20");
    EXPECT_THROW(SetTimeOfDay(*db_, "هشت"), UserError);
    // Both setters write the same single organisation row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOMOSHAKHASATSAZMAN"), 1);
}

QELVAN_INSTANTIATE_ENGINES(ShiftServiceTest);

} // namespace
} // namespace qelvan::masterdata
