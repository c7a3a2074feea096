/*
 * Applies a first-start plan inside one db::Transaction: standard sets, organisation profile,
 * working-day length, the weekday holiday rules, an optional calendar year with its official
 * holidays and an optional default shift. Each part that is applied appends one line to the
 * returned list. The commit runs only after every step, so a throw at any step skips it.
 */
#include "masterdata/first_start.h"

#include "core/user_error.h"
#include "db/database.h"
#include "db/organisation.h"
#include "db/statement.h"
#include "masterdata/calendars.h"
#include "masterdata/official_holidays.h"
#include "masterdata/organisation.h"
#include "masterdata/organisation_settings.h"
#include "masterdata/shifts.h"
#include "masterdata/standard_sets.h"

#include <QSqlQuery>

namespace qelvan::masterdata {

namespace {

int addCalendar(db::Database& db, int year, QStringList& said)
{
    CalendarService calendars(db);
    services::Record r{{"CALENDERMASTERYEAR", QString::number(year)},
        {"CALENDERMASTERNAME", "تقويم سال " + QString::number(year)}};
    // addWithin is needed because ApplyStartPlan already holds a transaction, in which a plain
    // save of a new calendar is refused.
    const int id = calendars.addWithin(r).toInt();
    const MarkedHolidays marked = MarkOfficialHolidays(db, id);
    said << QString("تقويم سال %1 با %2 تعطيل رسمي و %3 تعطيل قمري تخميني (براي تاييد در نماي ماه)")
                .arg(year)
                .arg(marked.solar)
                .arg(marked.estimated);
    return id;
}

void addShift(
    db::Database& db, const DefaultShift& shift, ThursdayRule thursday, int calendar, QStringList& said)
{
    // The next shift number is one past the highest stored, 1 on an empty table.
    const int number = db::CountOf(db, "SELECT COALESCE(MAX(SHIFT_NO), 0) + 1 FROM IOSHIFTMASTER");
    services::Record master{{"SHIFT_NO", number}, {"DESCRIPT", QString("شيفت اداري")}, {"IsDayShift", 1}};
    // With calendar 0 the shift is saved without a calendar column.
    if (calendar > 0)
        master.insert("calenderMasterID", calendar);
    QList<services::Record> rows{
        {{"ROW_ID", 1}, {"DAY_KIND", kOrdinaryDayKind}, {"H_ENT1", shift.from}, {"H_EXT1", shift.to}}};
    // A holiday Thursday gets no row; a half Thursday ends at thursdayTo, a full one at the
    // ordinary end.
    if (thursday != ThursdayRule::Holiday)
        rows.append({{"ROW_ID", 2}, {"DAY_KIND", kThursdayDayKind}, {"H_ENT1", shift.from},
            {"H_EXT1", thursday == ThursdayRule::Half ? shift.thursdayTo : shift.to}});
    ShiftService(db).save(master, rows, true);
    said << QString("شيفت %1: شيفت اداري، %2 تا %3").arg(number).arg(shift.from, shift.to);
}

} // namespace

ThursdayRule ReadThursdayRule(const QString& text)
{
    // Matching is exact and case-sensitive; any other text throws with the typed text as detail.
    if (text == "half")
        return ThursdayRule::Half;
    if (text == "full")
        return ThursdayRule::Full;
    if (text == "holiday")
        return ThursdayRule::Holiday;
    throw UserError(
        "پنجشنبه را با half (نيم روز)، full (تمام روز) يا holiday (تعطيل) بدهيد", text.toStdString());
}

QStringList ApplyStartPlan(db::Database& db, const StartPlan& plan)
{
    db::Transaction tx(db);
    QStringList said = AddStandardSets(db);

    OrganisationProfileService profile(db);
    services::Record row = profile.current();
    if (plan.organisation)
        row.insert("MOSHAKHASATSAZMANNAME", *plan.organisation);
    if (plan.logo)
        row.insert("Logo", *plan.logo);
    // The profile is written when a name or logo was given, or when no row exists yet, so the
    // organisation row exists after the first start.
    if (plan.organisation || plan.logo || row.isEmpty()) {
        profile.store(row);
        if (plan.organisation)
            said << "نام سازمان: " + *plan.organisation;
    }
    if (plan.dayLength) {
        SetTimeOfDay(db, *plan.dayLength);
        said << "طول روز کاري: " + MinutesAsClock(db::MinutesPerWorkingDay(db));
    } else {
        db::MinutesPerWorkingDay(db); // writes the default into an empty box
    }

    // Half and Full both store Thursday as a working day; only Holiday sets its flag.
    if (plan.setWeek) {
        db::RunStatement(db, "UPDATE IODAYKINDS SET Holiday = ? WHERE DayKindID = ?",
            {plan.fridayHoliday ? 1 : 0, kFridayDayKind});
        db::RunStatement(db, "UPDATE IODAYKINDS SET Holiday = ? WHERE DayKindID = ?",
            {plan.thursday == ThursdayRule::Holiday ? 1 : 0, kThursdayDayKind});
        said << QString("جمعه %1، پنجشنبه %2")
                    .arg(plan.fridayHoliday ? "تعطيل" : "کاري")
                    .arg(plan.thursday == ThursdayRule::Holiday   ? "تعطيل"
                            : plan.thursday == ThursdayRule::Half ? "نيم روز"
                                                                  : "تمام روز");
    }

    int calendar = 0;
    // Without a year in the plan the shift is tied to the highest calendar id, or to none when the
    // table is empty.
    if (plan.calendarYear)
        calendar = addCalendar(db, *plan.calendarYear, said);
    else
        calendar = db::CountOf(db, "SELECT COALESCE(MAX(CALENDERMASTERID), 0) FROM IOCALENDERMASTER");
    if (plan.shift)
        addShift(db, *plan.shift, plan.thursday, calendar, said);
    tx.commit();
    return said;
}

} // namespace qelvan::masterdata
