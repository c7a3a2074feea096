/*
 * Reads and writes clock times and durations held as Millis. ReadHoursMinutes is the single
 * parser: it splits on colons, checks each part with digits and range limits, and the strict,
 * lenient and duration readers wrap it. TimeText and DurationText both render through
 * appendTwoDigits, the first wrapping into a day, the second keeping hours and sign.
 */
#include "core/clock_time.h"

namespace qelvan {

namespace {

// One to `width` ASCII digits as a number; -1 otherwise.
int digits(std::string_view part, size_t width)
{
    // Empty and overlong parts are refused, so "8:" fails, as does "123:00" at width 2; at width 3
    // or less the int cannot overflow.
    if (part.empty() || part.size() > width)
        return -1;
    int v = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

void appendTwoDigits(std::string& out, int64_t value)
{
    // Values from 100 upward are written in full, "125", rather than cut to two digits; below 10 a
    // leading zero is added.
    if (value >= 100)
        out += std::to_string(value);
    else {
        out += static_cast<char>('0' + value / 10);
        out += static_cast<char>('0' + value % 10);
    }
}

} // namespace

std::string_view Trimmed(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<Millis> ReadHoursMinutes(std::string_view text, int maxHours)
{
    text = Trimmed(text);
    const size_t first = text.find(':');
    if (first == std::string_view::npos)
        return std::nullopt;
    const size_t second = text.find(':', first + 1);
    // A maxHours above 99 lets the hour part take three digits, so a duration such as "125:05" can
    // be read.
    const int h = digits(text.substr(0, first), maxHours > 99 ? 3 : 2);
    const int m = digits(text.substr(first + 1,
                             second == std::string_view::npos ? std::string_view::npos : second - first - 1),
        2);
    // Without a second colon seconds count as 0; with one, everything after it must be one or two
    // digits, so "1:02:03:04" fails.
    const int s = second == std::string_view::npos ? 0 : digits(text.substr(second + 1), 2);
    if (h < 0 || h > maxHours || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    // "8:30" gives 8 × 3,600,000 + 30 × 60,000 = 30,600,000 ms.
    return h * kHour + m * kMinute + s * kSecond;
}

Millis ReadTimeLenient(std::string_view text)
{
    return ReadTimeStrict(text).value_or(0);
}

std::optional<int> ReadDurationMinutes(std::string_view text)
{
    const auto value = ReadHoursMinutes(text, 999);
    // Non-zero seconds are refused: "1:30:30" is not a whole number of minutes, while "1:30:00"
    // gives 90.
    if (!value || *value % kMinute != 0)
        return std::nullopt;
    return static_cast<int>(*value / kMinute);
}

int OverlapMinutes(Millis from, Millis to, Millis windowFrom, Millis windowTo)
{
    // Earlier end minus later start: 12:00–13:30 against a 13:00–14:00 window gives 30 minutes;
    // leftover seconds are dropped by the division.
    const Millis overlap = (to < windowTo ? to : windowTo) - (from > windowFrom ? from : windowFrom);
    return overlap > 0 ? static_cast<int>(overlap / kMinute) : 0;
}

std::string TimeText(Millis value)
{
    if (value < 0)
        value = 0;
    // Wraps into a day before splitting: 25:10 becomes 01:10, and seconds are dropped.
    const int64_t minutes = (value % kDay) / kMinute;
    std::string out;
    out.reserve(5);
    appendTwoDigits(out, minutes / 60);
    out += ':';
    appendTwoDigits(out, minutes % 60);
    return out;
}

std::string DurationText(int64_t minutes)
{
    std::string out;
    // -90 becomes "-" followed by 90 minutes written as "01:30".
    if (minutes < 0) {
        out += '-';
        minutes = -minutes;
    }
    appendTwoDigits(out, minutes / 60);
    out += ':';
    appendTwoDigits(out, minutes % 60);
    return out;
}

} // namespace qelvan
