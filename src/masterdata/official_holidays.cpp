/*
 * Builds the official holidays of a Jalali year and writes them into a stored work calendar. Solar
 * holidays come from a fixed month-and-day table. Lunar holidays are converted through an ICU
 * Islamic calendar, which IslamicCalendar wraps; it maps between its dates and Jalali day numbers
 * by way of day counts since 1899-12-30. OfficialHolidays merges both kinds into date order.
 * MarkOfficialHolidays then reads the calendar's year, checks the two holiday day kinds and retags
 * the matching days in one transaction.
 */
#include "masterdata/official_holidays.h"

#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/statement.h"
#include "masterdata/calendars.h"
#include "masterdata/standard_sets.h"

#include <QSqlQuery>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qelvan::masterdata {

namespace {

struct FixedDate {
    int month;
    int day;
    const char* name;
};

// Month and day of the Jalali calendar; a day past its month's length in the given year is
// skipped, not moved.
constexpr FixedDate kSolarHolidays[] = {
    {1, 1, "عيد نوروز"},
    {1, 2, "عيد نوروز"},
    {1, 3, "عيد نوروز"},
    {1, 4, "عيد نوروز"},
    {1, 12, "روز جمهوري اسلامي"},
    {1, 13, "روز طبيعت"},
    {3, 14, "رحلت امام خميني"},
    {3, 15, "قيام 15 خرداد"},
    {11, 22, "پيروزي انقلاب اسلامي"},
    {12, 29, "ملي شدن صنعت نفت"},
};

// Month and day of the Islamic calendar; day 0 is the month's last day.
constexpr FixedDate kLunarHolidays[] = {
    {1, 9, "تاسوعاي حسيني"},
    {1, 10, "عاشوراي حسيني"},
    {2, 20, "اربعين حسيني"},
    {2, 28, "رحلت پيامبر و شهادت امام حسن"},
    {2, 0, "شهادت امام رضا"},
    {3, 8, "شهادت امام حسن عسکري"},
    {3, 17, "ميلاد پيامبر و امام جعفر صادق"},
    {6, 3, "شهادت حضرت فاطمه"},
    {7, 13, "ولادت امام علي"},
    {7, 27, "مبعث پيامبر"},
    {8, 15, "ولادت حضرت قائم"},
    {9, 21, "شهادت امام علي"},
    {10, 1, "عيد فطر"},
    {10, 2, "تعطيل به مناسبت عيد فطر"},
    {10, 25, "شهادت امام جعفر صادق"},
    {12, 10, "عيد قربان"},
    {12, 18, "عيد غدير خم"},
};

constexpr int64_t kUnixEpochDateTime = 25'569; // 1970-01-01 in days since 1899-12-30

class IslamicCalendar {
public:
    IslamicCalendar()
    {
        UErrorCode status = U_ZERO_ERROR;
        // ICU adopts the zone passed here. UTC puts each date's start on a whole multiple of a day
        // in milliseconds, so the floor in dayNumber lands on that same date.
        calendar_.reset(icu::Calendar::createInstance(
            icu::TimeZone::createTimeZone("UTC"), icu::Locale("fa_IR@calendar=islamic"), status));
        if (U_FAILURE(status) || !calendar_)
            throw UserError("تقويم قمري در دسترس نيست", u_errorName(status));
    }

    // The Jalali day number of a date of the Islamic calendar.
    int32_t dayNumber(int year, int month, int day)
    {
        UErrorCode status = U_ZERO_ERROR;
        // clear drops the fields of the previous call, so only the year, month and day set below
        // decide the date.
        calendar_->clear();
        calendar_->set(UCAL_EXTENDED_YEAR, year);
        calendar_->set(UCAL_MONTH, month - 1);
        // Day 1 is set first so getActualMaximum measures the requested month; day 0 then becomes
        // that month's length, 29 or 30.
        calendar_->set(UCAL_DATE, 1);
        if (day == 0)
            day = calendar_->getActualMaximum(UCAL_DATE, status);
        calendar_->set(UCAL_DATE, day);
        const UDate ms = calendar_->getTime(status);
        if (U_FAILURE(status))
            throw UserError("تبديل تاريخ قمري ممکن نشد", u_errorName(status));
        // Milliseconds since 1970 become whole days, then shift onto the 1899-12-30 count: 0 ms
        // gives 25569, 86,400,000 ms gives 25570.
        const auto days = static_cast<int64_t>(std::floor(ms / 86'400'000.0)) + kUnixEpochDateTime;
        return static_cast<int32_t>(DateTimeToDayNumber(static_cast<double>(days)));
    }

    // The Islamic year of a Jalali day number.
    int yearOf(int32_t dayNumber)
    {
        UErrorCode status = U_ZERO_ERROR;
        const double days = DayNumberToDateTime(dayNumber) - kUnixEpochDateTime;
        calendar_->setTime(days * 86'400'000.0, status);
        const int year = calendar_->get(UCAL_EXTENDED_YEAR, status);
        if (U_FAILURE(status))
            throw UserError("تبديل تاريخ قمري ممکن نشد", u_errorName(status));
        return year;
    }

private:
    std::unique_ptr<icu::Calendar> calendar_;
};

} // namespace

QList<OfficialHoliday> OfficialHolidays(int year)
{
    // Both bounds must encode; the year's days are then the half-open range first..next.
    const std::optional<int32_t> first = EncodeJalaliDay(year, 1, 1);
    const std::optional<int32_t> next = EncodeJalaliDay(year + 1, 1, 1);
    if (!first || !next)
        throw UserError(std::string(kWrongDateMessage), "year " + std::to_string(year));
    QList<OfficialHoliday> days;
    // Solar dates are appended first, so after the stable sort a solar holiday stays ahead of a
    // lunar one on the same day.
    for (const FixedDate& d : kSolarHolidays)
        if (d.day <= JalaliMonthLength(year, d.month))
            days.append({*EncodeJalaliDay(year, d.month, d.day), d.name, false});
    IslamicCalendar islamic;
    // A solar year touches two or three Islamic years.
    for (int lunar = islamic.yearOf(*first); lunar <= islamic.yearOf(*next - 1); ++lunar)
        for (const FixedDate& d : kLunarHolidays) {
            // Each lunar holiday of each Islamic year is converted and kept only if it lands
            // inside the solar year, so one holiday can appear twice.
            const int32_t day = islamic.dayNumber(lunar, d.month, d.day);
            if (day >= *first && day < *next)
                days.append({day, d.name, true});
        }
    std::stable_sort(days.begin(), days.end(),
        [](const OfficialHoliday& a, const OfficialHoliday& b) { return a.day < b.day; });
    return days;
}

MarkedHolidays MarkOfficialHolidays(db::Database& db, int calendarId)
{
    // The updates below are committed together at the end; an error thrown before that leaves them
    // uncommitted.
    db::Transaction tx(db);
    // CountOf returns the first column as an integer, so a missing calendar reads as year 0.
    const int year = db::CountOf(
        db, "SELECT CALENDERMASTERYEAR FROM IOCALENDERMASTER WHERE CALENDERMASTERID = ?", {calendarId});
    if (year == 0)
        throw UserError("تقويم پيدا نشد", std::to_string(calendarId));
    // Standard sets are added before the check so that both holiday kinds exist to be tested.
    AddStandardSets(db);
    for (const int kind : {kOfficialHolidayDayKind, kEstimatedHolidayDayKind})
        if (db::CountOf(db, "SELECT COUNT(*) FROM IODAYKINDS WHERE DayKindID = ? AND Holiday = 1", {kind})
            == 0)
            throw UserError(
                QString("نوع روز %1 براي تعطيلات رسمي است ولي در اين سازمان روز تعطيل نيست؛ در \"تعريف "
                        "انواع روزها\" آن را تعطيل کنيد")
                    .arg(kind)
                    .toStdString());
    MarkedHolidays marked;
    QSqlQuery set
        = db.prepare("UPDATE IOCALENDERDETAIL SET CALENDERDETAILIDAYTYPE = ? WHERE CALENDERMASTERID = ? "
                     "AND FDate = ? AND CALENDERDETAILIDAYTYPE IN (?, ?, ?)");
    for (const OfficialHoliday& h : OfficialHolidays(year)) {
        set.addBindValue(h.estimated ? kEstimatedHolidayDayKind : kOfficialHolidayDayKind);
        set.addBindValue(calendarId);
        set.addBindValue(h.day);
        set.addBindValue(kOrdinaryDayKind);
        set.addBindValue(kThursdayDayKind);
        set.addBindValue(kFridayDayKind);
        db::Database::run(set);
        // Only a changed row is counted: a date with no row, or with a kind other than ordinary,
        // Thursday or Friday, adds nothing.
        if (set.numRowsAffected() > 0)
            ++(h.estimated ? marked.estimated : marked.solar);
    }
    tx.commit();
    return marked;
}

} // namespace qelvan::masterdata
