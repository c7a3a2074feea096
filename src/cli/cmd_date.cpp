/*
 * Implements the "date" command, which prints one day in several forms. The input is today, a
 * dash-separated Gregorian date or a Jalali date. Each is turned into the program's day number,
 * and from that the Jalali text, a zero-padded Gregorian date, the number itself and the Persian
 * weekday name are derived. The output is one compact JSON object or one tab-separated line.
 */
#include "cli/command.h"

#include "calendar/date_time_value.h"
#include "calendar/jalali_day_number.h"
#include "calendar/persian_names.h"
#include "calendar/text_number.h"
#include "core/user_error.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace qelvan::cli {

namespace {

// Gregorian "YYYY-MM-DD" as a day number; empty when not a real date.
std::optional<int32_t> gregorianDayNumber(std::string_view text)
{
    // Splits on '-'; anything other than three parts is rejected.
    const auto parts = SplitText(text, '-');
    if (parts.size() != 3)
        return std::nullopt;
    const auto y = ParseInt(parts[0]);
    const auto m = ParseInt(parts[1]);
    const auto d = ParseInt(parts[2]);
    // Rejects years outside 622 to 9999 and days past the month's length; for example "2023-02-29"
    // fails because that February has 28 days.
    if (!y || !m || !d || *y < 622 || *y > 9999 || *d < 1 || *d > GregorianMonthLength(*y, *m))
        return std::nullopt;
    // Adds kDateTimeZeroDayNumber to DaysFromGregorian's count to give the day number that the
    // Jalali path also produces.
    return static_cast<int32_t>(DaysFromGregorian(*y, *m, *d) + kDateTimeZeroDayNumber);
}

int runDate(Context& ctx, const QStringList& args)
{
    // The arguments arrive raw, without the option parser; more than one word is a usage error.
    if (args.size() > 1)
        throw UsageError{};
    int32_t number = 0;
    if (args.isEmpty()) {
        // trunc drops the fractional part of TodayDayNumber's value and keeps the whole day.
        number = static_cast<int32_t>(std::trunc(TodayDayNumber()));
    } else {
        const std::string text = args[0].trimmed().toStdString();
        std::optional<int32_t> parsed;
        // Any '-' selects the Gregorian parser; otherwise non-empty text goes to the Jalali
        // parser, and empty text stays unparsed and gets the wrong-date error.
        if (text.find('-') != std::string::npos)
            parsed = gregorianDayNumber(text);
        else if (!text.empty())
            parsed = TryJalaliToDayNumber(text);
        if (!parsed)
            throw UserError(std::string(kWrongDateMessage));
        number = *parsed;
    }

    const GregorianDate g = DateTimeValue(DayNumberToDateTime(number)).date();
    const QString jalali = QString::fromStdString(DayNumberToJalali(number));
    // The Gregorian date is zero-padded with slashes, for example 2024/03/05.
    const QString gregorian = QString::asprintf("%04d/%02d/%02d", g.year, g.month, g.day);
    const QString weekday = QString::fromUtf8(PersianWeekdayName(JalaliWeekday(number)));
    if (ctx.json) {
        const QJsonObject o{
            {"jalali", jalali}, {"gregorian", gregorian}, {"dayNumber", number}, {"weekday", weekday}};
        ctx.out << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
    } else {
        ctx.out << jalali << '\t' << gregorian << '\t' << number << '\t' << weekday << '\n';
    }
    return kExitOk;
}

} // namespace

void addDateCommand(std::vector<Command>& commands)
{
    commands.push_back({"date", "[YYYY/MM/DD | YYYY-MM-DD]",
        "تاريخ شمسي، ميلادي، شماره روز و نام روز هفته (بي آرگومان: امروز)", runDate});
}

} // namespace qelvan::cli
