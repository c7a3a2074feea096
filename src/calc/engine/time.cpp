#include "calc/engine/time.h"

#include <cmath>

namespace qelvan::calc {

std::string TimeText(Millis value)
{
    if (value < 0)
        value = 0;
    const int64_t minutes = (value % kDay) / kMinute;
    const int h = static_cast<int>(minutes / 60);
    const int m = static_cast<int>(minutes % 60);
    const char text[] = {static_cast<char>('0' + h / 10), static_cast<char>('0' + h % 10), ':',
        static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
    return std::string(text, 5);
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty()
        && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

namespace {

// One or two ASCII digits, returned as a number; -1 otherwise.
int twoDigits(std::string_view part)
{
    if (part.empty() || part.size() > 2)
        return -1;
    int v = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

std::optional<Millis> ReadTimeStrict(std::string_view text)
{
    text = Trimmed(text);
    const size_t first = text.find(':');
    if (first == std::string_view::npos)
        return std::nullopt;
    const size_t second = text.find(':', first + 1);
    const int h = twoDigits(text.substr(0, first));
    const int m = twoDigits(text.substr(
        first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
    const int s = second == std::string_view::npos ? 0 : twoDigits(text.substr(second + 1));
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    return h * kHour + m * kMinute + s * kSecond;
}

Millis ReadTimeLenient(std::string_view text)
{
    return ReadTimeStrict(text).value_or(0);
}

TimeSlot TimeSlot::of(Millis value)
{
    TimeSlot slot;
    if (value > 0)
        slot.minutes_ = static_cast<int>((value % kDay) / kMinute);
    return slot;
}

Millis Scale(Millis value, double factor)
{
    return static_cast<Millis>(std::llround(static_cast<double>(value) * factor));
}

} // namespace qelvan::calc
