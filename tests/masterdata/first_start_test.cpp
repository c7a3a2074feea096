/*
 * Checks the official holiday list, the standard sets added to a database, holiday marking on a
 * generated calendar and the start plan that sets up a new office. The holiday-list tests need no
 * database: fixed solar dates are checked by name over several years, lunar ones against ICU's
 * Islamic calendar and a few announced dates. The engine tests each open a scratch database:
 * standard sets add only what is missing, marking spares days already given other kinds, and a
 * start plan is applied whole or not at all.
 */
#include "masterdata/first_start.h"

#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/database.h"
#include "masterdata/calendars.h"
#include "masterdata/official_holidays.h"
#include "masterdata/standard_sets.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace qelvan::masterdata {
namespace {

using testing::EngineTest;

int Count(db::Database& db, const QString& sql)
{
    QSqlQuery q(db.sql());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    EXPECT_TRUE(q.next());
    return q.value(0).toInt();
}

int32_t Day(const char* jalali)
{
    // Converts "yyyy/mm/dd" text such as "1404/01/13" to a day number.
    return JalaliToDayNumber(jalali);
}

// The fixed dates hold every year, none of them an estimate.
TEST(OfficialHolidays, TheSolarOnesFallOnTheirFixedDatesEveryYear)
{
    const std::pair<const char*, const char*> fixed[]
        = {{"01/01", "عيد نوروز"}, {"01/02", "عيد نوروز"}, {"01/03", "عيد نوروز"}, {"01/04", "عيد نوروز"},
            {"01/12", "روز جمهوري اسلامي"}, {"01/13", "روز طبيعت"}, {"03/14", "رحلت امام خميني"},
            {"03/15", "قيام 15 خرداد"}, {"11/22", "پيروزي انقلاب اسلامي"}, {"12/29", "ملي شدن صنعت نفت"}};
    // Each fixed month/day, prefixed with the year, must be a non-estimated holiday with its name;
    // exactly those 10 are non-estimated, the list is sorted by day and every entry falls inside
    // the year asked for.
    for (const int year : {1403, 1404, 1405}) {
        const QList<OfficialHoliday> days = OfficialHolidays(year);
        for (const auto& [date, name] : fixed) {
            const std::string text = std::to_string(year) + "/" + date;
            const auto found = std::find_if(days.begin(), days.end(),
                [&](const OfficialHoliday& h) { return h.day == Day(text.c_str()) && !h.estimated; });
            ASSERT_NE(found, days.end()) << text;
            EXPECT_EQ(found->name, QString(name)) << text;
        }
        EXPECT_EQ(std::count_if(days.begin(), days.end(), [](const auto& h) { return !h.estimated; }), 10);
        EXPECT_TRUE(std::is_sorted(
            days.begin(), days.end(), [](const auto& a, const auto& b) { return a.day < b.day; }));
        for (const OfficialHoliday& h : days)
            EXPECT_EQ(DecodeJalaliDay(h.day).year, year) << h.name.toStdString();
    }
}

// Each lunar holiday is the day ICU's Islamic calendar gives its month and
// day, and lands within a day of the date the country announced.
TEST(OfficialHolidays, TheLunarOnesAreTheIslamicCalendarsDatesWithinADayOfTheAnnouncedOnes)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU's createInstance adopts the UTC zone; the locale's calendar keyword selects the Islamic
    // calendar.
    std::unique_ptr<icu::Calendar> islamic(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone("UTC"), icu::Locale("fa_IR@calendar=islamic"), status));
    ASSERT_TRUE(U_SUCCESS(status));
    const auto lunarOf = [&](int32_t day) {
        // The day value is shifted by a fixed day offset and scaled to milliseconds, the unit
        // setTime takes; ICU months count from 0, hence the + 1.
        islamic->setTime((DayNumberToDateTime(day) - 25'569) * 86'400'000.0, status);
        return std::pair{islamic->get(UCAL_MONTH, status) + 1, islamic->get(UCAL_DATE, status)};
    };
    const std::map<QString, std::pair<int, int>> lunar{{"عاشوراي حسيني", {1, 10}}, {"عيد فطر", {10, 1}},
        {"عيد قربان", {12, 10}}, {"عيد غدير خم", {12, 18}}, {"ولادت امام علي", {7, 13}}};
    for (const int year : {1402, 1403, 1404})
        for (const OfficialHoliday& h : OfficialHolidays(year)) {
            // Only holidays named in the table are checked; each must be estimated and fall on the
            // table's Islamic month and day.
            if (const auto it = lunar.find(h.name); it != lunar.end()) {
                EXPECT_TRUE(h.estimated);
                EXPECT_EQ(lunarOf(h.day), it->second) << h.name.toStdString() << " " << year;
            }
        }

    const std::pair<const char*, const char*> announced[]
        = {{"1402/05/06", "عاشوراي حسيني"}, {"1403/04/26", "عاشوراي حسيني"}, {"1403/01/22", "عيد فطر"},
            {"1403/03/28", "عيد قربان"}, {"1404/01/11", "عيد فطر"}};
    for (const auto& [date, name] : announced) {
        // The list comes from the announced date's Jalali year; a holiday of that name within one
        // day of it is enough.
        const QList<OfficialHoliday> days = OfficialHolidays(DecodeJalaliDay(Day(date)).year);
        const auto found = std::find_if(days.begin(), days.end(), [&](const OfficialHoliday& h) {
            return h.name == QString(name) && std::abs(h.day - Day(date)) <= 1;
        });
        EXPECT_NE(found, days.end()) << date << " " << name;
    }
}

class StandardSetsTest : public EngineTest { };

TEST_P(StandardSetsTest, AFreshDatabaseGetsEveryKindOnceAndTheTrackedLeaveKindsByTheirNumbers)
{
    db::Database db = scratch().open();
    EXPECT_FALSE(MissingStandardSets(db).isEmpty());
    const QStringList added = AddStandardSets(db);
    EXPECT_EQ(added.size(), 5 + 3 + 2 + 7) << added.join('\n').toStdString();
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IODAYKINDS WHERE Holiday = 1"), 3);
    // The calculation finds leave kind k by its number and its code alike.
    EXPECT_EQ(Count(db,
                  "SELECT COUNT(*) FROM IOMORKHASIKIND WHERE MORKHASIKINDID = 1 AND "
                  "MORKHASIKINDNAMECODE = '1' AND MORKHASIKINDNAME = 'استحقاقي' AND permitQty > 0"),
        1);
    EXPECT_EQ(Count(db,
                  "SELECT COUNT(*) FROM IOMORKHASIKIND WHERE MORKHASIKINDID = 3 AND "
                  "MORKHASIKINDNAMECODE = '3'"),
        1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOMAMORIYATKIND"), 2);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM FHEzafatKosor WHERE Type = 2"), 3);
    // A second run adds nothing and nothing is then missing.
    EXPECT_TRUE(AddStandardSets(db).isEmpty());
    EXPECT_TRUE(MissingStandardSets(db).isEmpty());
}

TEST_P(StandardSetsTest, WhatTheOrganisationMadeStaysAsItIs)
{
    db::Database db = scratch().open();
    db.exec("INSERT INTO IODAYKINDS (DayKindID, DayKindText, Holiday, Color) VALUES (3, 'شيفت عصر', 0, 5)");
    db.exec("INSERT INTO IOMORKHASIKIND (MORKHASIKINDNAMECODE, MORKHASIKINDNAME, permitQty) VALUES ('2', "
            "'استعلاجي ما', 7)");
    db.exec("INSERT INTO FHEzafatKosor (Name, Type) VALUES ('پاداش', 1)");
    const QStringList added = AddStandardSets(db);
    EXPECT_EQ(Count(db,
                  "SELECT COUNT(*) FROM IODAYKINDS WHERE DayKindID = 3 AND DayKindText = 'شيفت عصر' AND "
                  "Holiday = 0 AND Color = 5"),
        1);
    // The standard leave with code '2' is not added beside the organisation's, and FHEzafatKosor,
    // already holding a row, gets none of the standard Type 2 rows.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOMORKHASIKIND WHERE MORKHASIKINDNAMECODE = '2'"), 1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOMORKHASIKIND"), 3);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM FHEzafatKosor"), 1);
    EXPECT_FALSE(added.join('\n').contains("تعطيل رسمي\n"));

    // The holidays need kind 3 to be a holiday: refused by name, nothing marked.
    CalendarService calendars(db);
    services::Record r{{"CALENDERMASTERYEAR", "1404"}, {"CALENDERMASTERNAME", "1404"}};
    const int id = calendars.save(r, true).toInt();
    try {
        MarkOfficialHolidays(db, id);
        ADD_FAILURE() << "marked";
    } catch (const UserError& e) {
        EXPECT_NE(e.message().find("تعريف انواع روزها"), std::string::npos) << e.message();
    }
    // No day carries kind 3 or 4, so the refusal came before any day was changed.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOCALENDERDETAIL WHERE CALENDERDETAILIDAYTYPE IN (3, 4)"), 0);
}

TEST_P(StandardSetsTest, HolidaysAreMarkedOnGeneratedDaysOnlyAndLunarOnesAsEstimates)
{
    db::Database db = scratch().open();
    CalendarService calendars(db);
    services::Record r{{"CALENDERMASTERYEAR", "1404"}, {"CALENDERMASTERNAME", "1404"}};
    // The calendar exists before the standard sets are added, and marking still works afterwards.
    const int id = calendars.save(r, true).toInt();
    AddStandardSets(db);
    db.exec("INSERT INTO IODAYKINDS (DayKindID, DayKindText, Holiday, Color) VALUES (9, 'کار ويژه', 0, 5)");
    SetDayKind(db, id, Day("1404/01/13"), 9); // the clerk's own choice
    const MarkedHolidays marked = MarkOfficialHolidays(db, id);
    // Of the 10 fixed dates, 1404/01/13 already had kind 9 and is left alone, so 9 count as solar.
    EXPECT_EQ(marked.solar, 9);
    EXPECT_GE(marked.estimated, 15);
    // Reads the kind of one generated day of this calendar by its day number.
    const auto kindOf = [&](const char* date) {
        return Count(db,
            QString("SELECT CALENDERDETAILIDAYTYPE FROM IOCALENDERDETAIL WHERE CALENDERMASTERID = %1 AND "
                    "FDate = %2")
                .arg(id)
                .arg(Day(date)));
    };
    for (const char* nowruz : {"1404/01/01", "1404/01/02", "1404/01/03", "1404/01/04", "1404/11/22"})
        EXPECT_EQ(kindOf(nowruz), kOfficialHolidayDayKind) << nowruz;
    EXPECT_EQ(kindOf("1404/01/13"), 9);
    EXPECT_EQ(kindOf("1404/01/05"), kOrdinaryDayKind);
    // A lunar date on a solar holiday stays the solar one.
    const QList<OfficialHoliday> all = OfficialHolidays(1404);
    const auto solar = [&all](int32_t day) {
        return std::any_of(
            all.begin(), all.end(), [day](const auto& h) { return h.day == day && !h.estimated; });
    };
    for (const OfficialHoliday& h : all) {
        // Each lunar date not shared with a fixed holiday carries the estimated-holiday kind.
        if (h.estimated && !solar(h.day)) {
            EXPECT_EQ(kindOf(DayNumberToJalali(h.day).c_str()), kEstimatedHolidayDayKind)
                << h.name.toStdString();
        }
    }
    // Marking again changes nothing.
    const MarkedHolidays again = MarkOfficialHolidays(db, id);
    // Days already marked are not counted again, so both counts are 0.
    EXPECT_EQ(again.solar + again.estimated, 0);
}

TEST_P(StandardSetsTest, AStartPlanSetsUpTheOfficeInOneGoAndAPartLeftOutKeepsTheDefaults)
{
    db::Database db = scratch().open();
    StartPlan plan;
    plan.organisation = "شرکت آزمايش";
    plan.dayLength = "07:20";
    plan.setWeek = true;
    plan.thursday = ThursdayRule::Holiday;
    plan.calendarYear = 1404;
    plan.shift = DefaultShift{"07:30", "15:00", "12:00"};
    // The plan sets the organisation name and day length, makes kind 2 a holiday, generates the
    // 1404 calendar and creates a shift tied to a calendar with the given entry and exit times.
    ApplyStartPlan(db, plan);
    EXPECT_EQ(Count(db,
                  "SELECT COUNT(*) FROM IOMOSHAKHASATSAZMAN WHERE MOSHAKHASATSAZMANNAME = 'شرکت آزمايش' AND "
                  "TimeOfDay = '07:20'"),
        1);
    EXPECT_EQ(Count(db, "SELECT Holiday FROM IODAYKINDS WHERE DayKindID = 2"), 1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOCALENDERMASTER WHERE CALENDERMASTERYEAR = 1404"), 1);
    // A Thursday holiday has no Thursday hours.
    EXPECT_EQ(Count(db,
                  "SELECT COUNT(*) FROM IOSHIFTDETAIL D JOIN IOSHIFTMASTER M ON M.SHIFT_NO = D.SHIFT_NO "
                  "WHERE M.calenderMasterID IS NOT NULL AND D.H_ENT1 = '07:30' AND D.H_EXT1 = '15:00'"),
        1);
    // One detail row in all, so no row with other hours was added.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOSHIFTDETAIL"), 1);

    // Nothing given: the kinds and an organisation row with its day length.
    testing::ScratchDatabase bareScratch(GetParam());
    db::Database bare = bareScratch.open();
    ApplyStartPlan(bare, StartPlan{});
    // With no day length given the row gets '08:00'; five kinds are added and no shift.
    EXPECT_EQ(Count(bare, "SELECT COUNT(*) FROM IOMOSHAKHASATSAZMAN WHERE TimeOfDay = '08:00'"), 1);
    EXPECT_EQ(Count(bare, "SELECT COUNT(*) FROM IODAYKINDS"), 5);
    EXPECT_EQ(Count(bare, "SELECT COUNT(*) FROM IOSHIFTMASTER"), 0);

    // A wrong part: refused, and nothing of the plan is left behind.
    testing::ScratchDatabase wrongScratch(GetParam());
    db::Database wrong = wrongScratch.open();
    StartPlan bad;
    bad.organisation = "نيمه کاره";
    bad.calendarYear = 1404;
    bad.shift = DefaultShift{"25:99", "16:00", "12:00"};
    // The entry time 25:99 makes the plan throw UserError, and no calendar, day kind or
    // organisation row survives, though those parts were valid.
    EXPECT_THROW(ApplyStartPlan(wrong, bad), UserError);
    EXPECT_EQ(Count(wrong, "SELECT COUNT(*) FROM IOCALENDERMASTER"), 0);
    EXPECT_EQ(Count(wrong, "SELECT COUNT(*) FROM IODAYKINDS"), 0);
    EXPECT_EQ(Count(wrong, "SELECT COUNT(*) FROM IOMOSHAKHASATSAZMAN"), 0);
}

QELVAN_INSTANTIATE_ENGINES(StandardSetsTest);

} // namespace
} // namespace qelvan::masterdata
