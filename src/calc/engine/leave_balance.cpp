/*
 * Computes entitled-leave usage per Jalali month and a running monthly balance from the hiring
 * month onward. MonthlyLeaveUsage compares trimmed date texts as strings with the month's first
 * and last day, counts whole days by Jalali day numbers and adds hourly records as minutes.
 * LeaveBalances walks the months from the hire month to the to-date's month, calling
 * MonthlyLeaveUsage for each. It adds the monthly allowance, takes off used and settled minutes,
 * and caps the balance at each year's end except the last.
 */
#include "calc/engine/leave_balance.h"

#include "calc/engine/time.h"
#include "calendar/jalali_day_number.h"
#include "calendar/text_number.h"

#include <algorithm>
#include <stdexcept>

namespace qelvan::calc {

namespace {

std::string monthText(int year, int month, int day)
{
    char text[16];
    // Zero padding makes string comparison order these texts by date.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day);
    return text;
}

int32_t dayOf(const std::string& text)
{
    const auto day = TryJalaliToDayNumber(Trimmed(text));
    if (!day)
        throw std::invalid_argument("wrong date: " + text);
    return *day;
}

} // namespace

MonthUsage MonthlyLeaveUsage(
    const std::vector<EntitledLeave>& records, int year, int month, int minutesPerDay)
{
    // The month's real last day: Esfand of a common year has 29.
    const std::string S = monthText(year, month, 1);
    const std::string E = monthText(year, month, JalaliMonthLength(year, month));
    MonthUsage usage;
    int hourlyMinutes = 0;
    for (const EntitledLeave& r : records) {
        const std::string from(Trimmed(r.FromDate));
        const std::string to(Trimmed(r.ToDate));
        // A record ending in the month, lying inside it, starting in it or covering it touches the
        // month; one wholly before or after is skipped.
        const bool touches = (from <= S && S <= to && to <= E)
            || (S <= from && from <= E && S <= to && to <= E) || (S <= from && from <= E && to >= E)
            || (from <= S && to >= E);
        if (!touches)
            continue;
        if (r.IsHour) {
            // Each hourly record counts its own time, less the part in the break.
            hourlyMinutes
                += static_cast<int>((ReadTimeLenient(r.ToH) - ReadTimeLenient(r.FromH)) / kMinute) - r.Kasr;
            continue;
        }
        const auto count = [](const std::string& a, const std::string& b) {
            return static_cast<int>(dayOf(b) - dayOf(a)) + 1;
        };
        try {
            // Clamps the record to the month. A record from 1402/01/28 to 1402/02/03 counts
            // 1402/02/01 through 1402/02/03 in month 2, which is 3 days.
            if (from <= S && to <= E)
                usage.days += count(S, to);
            else if (S <= from && to <= E)
                usage.days += count(from, to);
            else if (S <= from && to >= E)
                usage.days += count(from, E);
            else if (from <= S && to >= E)
                usage.days += count(S, E);
        } catch (const std::invalid_argument&) {
            // A record whose dates cannot be read counts nothing.
        }
    }
    // With 440 minutes a day, 500 hourly minutes become 1 day and 60 minutes, which is 1 hour. A
    // non-positive minutesPerDay keeps all minutes as hours and minutes.
    if (minutesPerDay > 0) {
        usage.days += hourlyMinutes / minutesPerDay;
        hourlyMinutes %= minutesPerDay;
    }
    usage.hours = hourlyMinutes / 60;
    usage.minutes = hourlyMinutes % 60;
    return usage;
}

std::vector<BalanceMonth> LeaveBalances(
    const BalanceInput& input, const std::string& toDate, int minutesPerDay)
{
    std::vector<BalanceMonth> months;
    const std::string hire(Trimmed(input.HireDate));
    if (hire.empty())
        return months;
    // Reads a fixed-position number; year at 0-3 and month at 5-6. It throws when the text is too
    // short or the part is not a number.
    auto part = [](const std::string& text, size_t at, size_t length) {
        const auto v = ParseInt(std::string_view(text).substr(std::min(at, text.size()), length));
        if (!v || text.size() < at + length)
            throw std::invalid_argument("wrong date: " + text);
        return *v;
    };
    const int hireYear = part(hire, 0, 4);
    const int hireMonth = part(hire, 5, 2);
    const std::string end(Trimmed(toDate));
    const int endYear = part(end, 0, 4);
    const int endMonth = part(end, 5, 2);
    if (hireMonth < 1 || hireMonth > 12 || endMonth < 1 || endMonth > 12)
        throw std::invalid_argument("wrong month");
    int64_t balance = 0;
    for (int year = hireYear; year <= endYear; ++year) {
        const int lastMonth = year == endYear ? endMonth : 12;
        int firstMonth = 1;
        if (year == hireYear) {
            firstMonth = hireMonth;
            // Only the first year of the loop is the hire year, so ModMamoryat is the starting
            // balance.
            balance = input.ModMamoryat;
        }
        for (int month = firstMonth; month <= lastMonth; ++month) {
            BalanceMonth m;
            // "YYYY/MM", the key format of closed.
            m.YearMonth = monthText(year, month, 1).substr(0, 7);
            m.usage = MonthlyLeaveUsage(input.leaves, year, month, minutesPerDay);
            const auto closed = input.closed.find(m.YearMonth);
            // Allowance 1200 with usage of 1 day at 440 minutes plus 2 hours adds 1200 - 560 =
            // 640, less any settled minutes for that month.
            balance += input.MaxMamoryat
                - (static_cast<int64_t>(m.usage.days) * minutesPerDay + m.usage.hours * 60 + m.usage.minutes)
                - (closed == input.closed.end() ? 0 : closed->second);
            // The cap applies at the end of each year but the final one, so the to-date's year is
            // never capped.
            if (month == lastMonth && year != endYear && balance > input.MaxYear)
                balance = input.MaxYear;
            m.balance = balance;
            months.push_back(std::move(m));
        }
    }
    return months;
}

} // namespace qelvan::calc
