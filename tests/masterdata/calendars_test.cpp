/*
 * Exercises the calendar and master-data services on a scratch database per engine, plus
 * engine-free checks of the year and repeat-period parsers. Each engine test opens its own
 * database from scratch(), saves through a service and reads back through the module's loaders and
 * plain COUNT queries. The calendar cases cover the per-day rows a new year generates, failed and
 * nested saves leaving nothing, removal and the two ways of reassigning day kinds; the rest cover
 * day kinds, provinces with cities and the one organisation profile row.
 */
#include "masterdata/calendars.h"

#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/database.h"
#include "masterdata/organisation.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qelvan::masterdata {
namespace {

using testing::EngineTest;

class CalendarServiceTest : public EngineTest { };

int Count(db::Database& db, const QString& sql)
{
    QSqlQuery q(db.sql());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    EXPECT_TRUE(q.next());
    return q.value(0).toInt();
}

QVariant AddCalendar(CalendarService& service, const QString& year)
{
    // Save with true inserts and returns the new key.
    services::Record r{{"CALENDERMASTERYEAR", year}, {"CALENDERMASTERNAME", "کاري"}, {"FIRSTDAY", "0"}};
    return service.save(r, true);
}

TEST(CalendarYear, TwoDigitsAreThe1300sAndOtherLengthsAreNoYear)
{
    // Two digits become 13xx, so "99" gives 1399 and " 03 ", once trimmed, 1303; four digits stand
    // as they are; any other length or non-digits give 0.
    const std::pair<const char*, int> cases[]
        = {{"99", 1399}, {" 03 ", 1303}, {"1400", 1400}, {"123", 0}, {"", 0}, {"14000", 0}, {"ab", 0}};
    for (const auto& [typed, year] : cases)
        EXPECT_EQ(CalendarYear(typed), year) << typed;
}

TEST(RepeatPeriod, OneTo366DaysOnly)
{
    for (const char* good : {"1", "7", " 14 ", "366"})
        EXPECT_NO_THROW(ReadRepeatPeriod(good)) << good;
    // Zero, empty, negative, 367, non-digits and fractions all raise UserError with
    // kRepeatPeriodMessage; 1 to 366, spaces allowed, pass.
    for (const char* bad : {"0", "", "-7", "367", "هفت", "7.5"}) {
        try {
            ReadRepeatPeriod(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), kRepeatPeriodMessage);
        }
    }
}

TEST_P(CalendarServiceTest, ANewYearHasOneRowPerDayWithFridaysAndThursdaysMarked)
{
    db::Database db = scratch().open();
    CalendarService service(db);
    // "99" is stored as 1399 with 366 days and 1400 gets 365; days run from the year's first day
    // to the day before the next year's first.
    for (const auto& [typed, year, days] : {std::tuple{"99", 1399, 366}, std::tuple{"1400", 1400, 365}}) {
        const int id = AddCalendar(service, typed).toInt();
        EXPECT_EQ(Count(db,
                      QString("SELECT CALENDERMASTERYEAR FROM IOCALENDERMASTER WHERE CALENDERMASTERID = %1")
                          .arg(id)),
            year);
        const QList<CalendarDay> all = LoadCalendarDays(db, id);
        ASSERT_EQ(all.size(), days) << year;
        EXPECT_EQ(all.first().dayNumber, *EncodeJalaliDay(year, 1, 1));
        EXPECT_EQ(all.last().dayNumber, *EncodeJalaliDay(year + 1, 1, 1) - 1);
        for (const CalendarDay& d : all) {
            const int weekday = JalaliWeekday(d.dayNumber);
            // Weekday 6 gets the Friday kind, 5 the Thursday kind, any other the ordinary one;
            // month and day must match the decoded day number.
            const int expected = weekday == 6 ? kFridayDayKind
                : weekday == 5                ? kThursdayDayKind
                                              : kOrdinaryDayKind;
            ASSERT_EQ(d.kind, expected) << DayNumberToJalali(d.dayNumber);
            const JalaliDate date = DecodeJalaliDay(d.dayNumber);
            ASSERT_EQ(d.month, date.month);
            ASSERT_EQ(d.day, date.day);
        }
    }
}

TEST_P(CalendarServiceTest, GenerationAddsTheKindsItUsesAndKeepsThoseDefined)
{
    db::Database db = scratch().open();
    // A kind 1 defined beforehand keeps its text; generation adds only the missing ones among 0, 1
    // and 2.
    db.exec("INSERT INTO IODAYKINDS (DayKindID, DayKindText, Holiday) VALUES (1, 'آدينه', 1)");
    CalendarService service(db);
    AddCalendar(service, "1402");
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IODAYKINDS WHERE DayKindID IN (0, 1, 2)"), 3);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IODAYKINDS WHERE DayKindText = 'آدينه'"), 1);
    // Every generated day finds its kind, as the calculation joins them.
    EXPECT_EQ(Count(db,
                  "SELECT COUNT(*) FROM IOCALENDERDETAIL D JOIN IODAYKINDS K ON K.DayKindID = "
                  "D.CALENDERDETAILIDAYTYPE"),
        365);
}

TEST_P(CalendarServiceTest, AFailingGenerationLeavesNeitherHeaderNorDays)
{
    db::Database db = scratch().open();
    CalendarService service(db);
    AddCalendar(service, "1402");
    for (const char* year : {"0000", "123"}) {
        try {
            AddCalendar(service, year);
            ADD_FAILURE() << "generated " << year;
        } catch (const UserError& e) {
            // rfind from position 0 returns 0 only when the message begins with
            // kCalendarSaveFailedMessage.
            EXPECT_EQ(e.message().rfind(kCalendarSaveFailedMessage, 0), 0u) << e.message();
        }
    }
    // Only the first calendar and its 365 days remain, so a failed generation leaves neither its
    // header nor its days.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOCALENDERMASTER"), 1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOCALENDERDETAIL"), 365);
}

TEST_P(CalendarServiceTest, TheYearOfAStoredCalendarCannotChangeButItsNameCan)
{
    db::Database db = scratch().open();
    CalendarService service(db);
    AddCalendar(service, "1399");
    services::Record r = service.load().first();
    r.insert("CALENDERMASTERYEAR", "1402");
    // A changed year is an UndoingRefusal; "99" reads as the stored 1399, so the next save passes,
    // changing only the name and keeping all 366 days.
    EXPECT_THROW(service.save(r, false), services::UndoingRefusal);
    r.insert("CALENDERMASTERYEAR", "99"); // the same year, typed short
    r.insert("CALENDERMASTERNAME", "ستادي");
    service.save(r, false);
    EXPECT_EQ(ListCalendars(db).first().name, "ستادي");
    EXPECT_EQ(ListCalendars(db).first().days, 366);
}

TEST_P(CalendarServiceTest, ASaveInsideAnotherTransactionIsRefusedAndStoresNothing)
{
    db::Database db = scratch().open();
    CalendarService service(db);
    {
        db::Transaction outer(db);
        try {
            AddCalendar(service, "1401");
            ADD_FAILURE() << "saved inside another transaction";
        } catch (const UserError& e) {
            // With a transaction already open the service refuses instead of saving, and
            // committing the outer one afterwards finds no calendar.
            EXPECT_EQ(e.message(), kCalendarBusyMessage);
        }
        outer.commit();
    }
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOCALENDERMASTER"), 0);
}

TEST_P(CalendarServiceTest, RemovingACalendarRemovesItsDaysOnly)
{
    db::Database db = scratch().open();
    CalendarService service(db);
    const QVariant a = AddCalendar(service, "1401");
    AddCalendar(service, "1402");
    // Removing the first calendar deletes its header and days; the second keeps its 365.
    service.remove(a);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOCALENDERMASTER"), 1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOCALENDERDETAIL"), 365);
}

TEST_P(CalendarServiceTest, KindsApplyToOneWeekdayOrEveryPeriodFromTheDayOn)
{
    db::Database db = scratch().open();
    CalendarService service(db);
    const int a = AddCalendar(service, "1403").toInt();
    const int b = AddCalendar(service, "1403").toInt();
    const int32_t tuesday = *EncodeJalaliDay(1403, 1, 7);
    ASSERT_EQ(JalaliWeekday(tuesday), 3);
    // Every day with weekday 3 in calendar a takes kind 5, and the call returns how many it
    // changed.
    const int tuesdays = ApplyToSameWeekday(db, a, tuesday, 5);
    EXPECT_EQ(tuesdays, 52);
    for (const CalendarDay& d : LoadCalendarDays(db, a))
        ASSERT_EQ(d.kind == 5, JalaliWeekday(d.dayNumber) == 3) << DayNumberToJalali(d.dayNumber);
    for (const CalendarDay& d : LoadCalendarDays(db, b))
        ASSERT_NE(d.kind, 5); // the other calendar is untouched

    const int32_t d0 = *EncodeJalaliDay(1403, 3, 10);
    // d0, d0 + 14, d0 + 28 and so on take kind 6; earlier days and those between steps keep their
    // kinds; a period of 0 raises UserError.
    ApplyEveryPeriod(db, b, d0, 14, 6);
    for (const CalendarDay& d : LoadCalendarDays(db, b))
        ASSERT_EQ(d.kind == 6, d.dayNumber >= d0 && (d.dayNumber - d0) % 14 == 0)
            << DayNumberToJalali(d.dayNumber);
    EXPECT_THROW(ApplyEveryPeriod(db, b, d0, 0, 6), UserError);
}

TEST_P(CalendarServiceTest, DayKindsAreNumberedByTheUserOnce)
{
    db::Database db = scratch().open();
    DayKindService kinds(db);
    services::Record friday{{"DayKindID", "1"}, {"DayKindText", " جمعه "}, {"Holiday", true}, {"Color", 255}};
    kinds.save(friday, true);
    services::Record again{{"DayKindID", "1"}, {"DayKindText", "تعطيل"}};
    // Holiday true is stored as 1 and the padded text comes back trimmed; a repeated key 1 and an
    // empty text are both refused, leaving one row.
    EXPECT_THROW(kinds.save(again, true), UserError);
    services::Record unnamed{{"DayKindID", "4"}, {"DayKindText", ""}};
    EXPECT_THROW(kinds.save(unnamed, true), UserError);
    const QList<services::Record> rows = kinds.load();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("DayKindText").toString(), "جمعه");
    EXPECT_EQ(rows[0].value("Holiday").toInt(), 1);
}

TEST_P(CalendarServiceTest, ANewProvinceIsStoredWithItsCitiesLinkedToIt)
{
    db::Database db = scratch().open();
    ProvinceService provinces(db);
    services::Record tehran{{"IOOSTANNAME", "تهران"}};
    // The second city line has an empty name and is skipped; the one stored city carries the new
    // province's key.
    const QVariant id = provinces.save(
        tehran, {services::Record{{"IOSHAHRNAME", "ري"}}, services::Record{{"IOSHAHRNAME", ""}}}, true);
    const QList<services::Record> cities = provinces.loadDetails(id);
    ASSERT_EQ(cities.size(), 1); // the empty grid line is no city
    EXPECT_EQ(Count(db, "SELECT IOOSTANID FROM IOSHAHR"), id.toInt());
    services::Record nameless{{"IOOSTANNAME", " "}};
    // A name of only spaces refuses the whole save, city included.
    EXPECT_THROW(provinces.save(nameless, {services::Record{{"IOSHAHRNAME", "کرج"}}}, true), UserError);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOSHAHR"), 1);
}

TEST_P(CalendarServiceTest, TheOrganisationProfileIsOneRowCreatedOnFirstSave)
{
    db::Database db = scratch().open();
    OrganisationProfileService profile(db);
    // No row exists before the first store; the second store updates that same row, adding the
    // phone and keeping the logo bytes.
    EXPECT_TRUE(profile.current().isEmpty());
    services::Record r{{"MOSHAKHASATSAZMANNAME", "شرکت"}, {"Logo", QByteArray("\x89PNG", 4)}};
    profile.store(r);
    services::Record again = profile.current();
    again.insert("MOSHAKHASATSAZMANTEL", "021");
    profile.store(again);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOMOSHAKHASATSAZMAN"), 1);
    EXPECT_EQ(profile.current().value("Logo").toByteArray(), QByteArray("\x89PNG", 4));
    EXPECT_EQ(profile.current().value("MOSHAKHASATSAZMANTEL").toString(), "021");
}

QELVAN_INSTANTIATE_ENGINES(CalendarServiceTest);

} // namespace
} // namespace qelvan::masterdata
