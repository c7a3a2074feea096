#pragma once

#include "services/table_service.h"

#include <cstdint>

namespace qelvan::masterdata {

// The colour of a day kind saved without one (white, as TColor stores it).
inline constexpr int kDefaultDayKindColor = 0xFFFFFF;

// Day kinds the generation of a calendar uses.
inline constexpr int kOrdinaryDayKind = 0;
inline constexpr int kFridayDayKind = 1;
inline constexpr int kThursdayDayKind = 2;
// The official holidays: a solar date, and a lunar date estimated through the
// Islamic calendar until the clerk confirms it (sets it to the first kind).
inline constexpr int kOfficialHolidayDayKind = 3;
inline constexpr int kEstimatedHolidayDayKind = 4;

inline constexpr const char* kYearUnchangeableMessage = "امکان اصلاح وجود ندارد";
inline constexpr const char* kCalendarSaveFailedMessage = "اشکال در ذخيره سازي تقويم. لطفا مجددا سعي نمائيد";
inline constexpr const char* kCalendarBusyMessage
    = "تراکنش ديگري روي پايگاه داده در جريان است؛ تقويم ذخيره نشد. لطفا پس از پايان آن دوباره تلاش کنيد";
inline constexpr const char* kRepeatPeriodMessage = "دوره تکرار بايد عددي از 1 تا 366 روز باشد";

// The first weekday of a calendar as stored in FIRSTDAY: 0 Saturday ... 6 Friday.
const QStringList& FirstDayNames();

// The kinds of day (IODAYKINDS): the user gives each its number.
class DayKindService : public services::TableService {
public:
    explicit DayKindService(db::Database& db);

protected:
    void check(services::Record& record, bool isNew) override;
};

// "99" is year 1399; four characters stay; any other length is no year (0).
int CalendarYear(const QString& typed);

// Calendar headers (IOCALENDERMASTER). Saving a new header generates one row
// per day of its year in the same transaction; removing one removes its days
// with it. The year of a stored calendar cannot change.
class CalendarService : public services::TableService {
public:
    explicit CalendarService(db::Database& db);

    // Saves a new calendar as part of the caller's own transaction (a larger
    // job that is all or nothing), which a plain save refuses.
    QVariant addWithin(services::Record& record);

protected:
    void beforeSave(const services::Record& record, bool isNew) override;
    void check(services::Record& record, bool isNew) override;
    void afterWrite(const services::Record& record, const QVariant& key, bool isNew) override;
    void beforeRemove(const QVariant& key) override;

private:
    bool joining_ = false;
};

// A calendar with its day count, for lists.
struct CalendarSummary {
    int id = 0;
    int year = 0;
    QString name;
    int firstDay = 0;
    int days = 0;
};
QList<CalendarSummary> ListCalendars(db::Database& db);

struct CalendarDay {
    int32_t dayNumber = 0; // FDate
    int month = 0;
    int day = 0;
    int kind = 0;
};

// The days of one calendar, in date order; of one month when month is 1 to 12.
QList<CalendarDay> LoadCalendarDays(db::Database& db, int calendarId, int month = 0);

// Sets the kind of one day, of every day on the same weekday, or of every
// period-th day from the given one on. Each returns the rows changed.
int SetDayKind(db::Database& db, int calendarId, int32_t dayNumber, int kind);
int ApplyToSameWeekday(db::Database& db, int calendarId, int32_t dayNumber, int kind);
int ApplyEveryPeriod(db::Database& db, int calendarId, int32_t dayNumber, int period, int kind);
// The period as typed in its box: 1 to 366, else a UserError.
int ReadRepeatPeriod(const QString& text);

} // namespace qelvan::masterdata
