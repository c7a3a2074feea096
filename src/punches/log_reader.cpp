#include "punches/log_reader.h"

#include "calendar/date_time_value.h"
#include "calendar/dz_jalali_calender.h"
#include "calendar/jalali_day_number.h"

#include <algorithm>
#include <array>
#include <optional>

namespace qelvan::punches {

namespace {

constexpr std::string_view kNoCard = "00000000";

std::string_view trimmed(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r'))
        t.remove_suffix(1);
    return t;
}

// Field n (1-based): the text between the (n-1)-th and the n-th separator;
// empty when the n-th separator is missing.
std::string_view field(std::string_view line, int n, char separator)
{
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const size_t at = line.find(separator, start);
        if (at == std::string_view::npos)
            return {};
        start = at + 1;
    }
    const size_t end = line.find(separator, start);
    if (end == std::string_view::npos)
        return {};
    return line.substr(start, end - start);
}

// The text after the n-th separator; empty when there is none.
std::string_view afterSeparator(std::string_view line, int n, char separator)
{
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const size_t at = line.find(separator, start);
        if (at == std::string_view::npos)
            return {};
        start = at + 1;
    }
    return line.substr(start);
}

std::string dashes(std::string_view t)
{
    std::string s(t);
    std::replace(s.begin(), s.end(), '-', '/');
    return s;
}

// Characters at 1-based positions from..from+4.
std::string positions(std::string_view t, size_t from)
{
    return from - 1 < t.size() ? std::string(t.substr(from - 1, 5)) : std::string();
}

bool digits(std::string_view t, size_t minLength, size_t maxLength, int& value)
{
    if (t.size() < minLength || t.size() > maxLength)
        return false;
    value = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The Jalali-year rule: a Gregorian or Jalali date at the start, then the time.
std::optional<std::string> jalaliYearRule(const std::string& stamp, const std::string& time)
{
    if (stamp.size() >= 2 && stamp.compare(0, 2, "20") == 0)
        return stamp.substr(0, 10) + " " + time;
    if (stamp.size() >= 2 && (stamp.compare(0, 2, "13") == 0 || stamp.compare(0, 2, "14") == 0)) {
        const auto day = TryJalaliToDayNumber(std::string_view(stamp).substr(0, 10));
        if (!day)
            return std::nullopt;
        const GregorianDate g = DateTimeValue(DayNumberToDateTime(*day)).date();
        char text[16];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", g.year, g.month, g.day);
        return std::string(text) + " " + time;
    }
    return stamp;
}

class Reader {
public:
    Reader(const MarkerCards& markers, LogReadResult& result)
        : markers_(markers)
        , result_(result)
    {
    }

    // True when the card is a marker (the running mode changes, no row).
    bool marker(const std::string& card)
    {
        if (card == markers_.leave) {
            mode_ = 1;
            return true;
        }
        if (card == markers_.mission) {
            mode_ = 2;
            return true;
        }
        return false;
    }

    void add(std::string card, double timestamp, std::string time, int line)
    {
        result_.rows.push_back(
            {std::move(card), timestamp, jalaliOf(timestamp), std::move(time), mode_, line});
        mode_ = 0;
    }

    // Punches of a file come day after day: convert each day once.
    const std::string& jalaliOf(double timestamp)
    {
        const int64_t day = DateTimeValue(timestamp).datePart();
        if (day != cachedDay_ || cachedJalali_.empty()) {
            cachedDay_ = day;
            cachedJalali_ = calendar_.DateTimeToJalali(timestamp);
        }
        return cachedJalali_;
    }

private:
    const MarkerCards& markers_;
    LogReadResult& result_;
    int mode_ = 0;
    TDzJalaliCalender calendar_;
    int64_t cachedDay_ = 0;
    std::string cachedJalali_;
};

struct LineFailure {
    std::string reason;
};

double timestampOrFail(std::string_view text)
{
    double value = 0;
    if (!ParseGregorianTimestamp(text, value))
        throw LineFailure{"زمان تردد خوانده نشد: " + std::string(trimmed(text))};
    return value;
}

} // namespace

LogLayout LayoutForDeviceType(std::string_view t)
{
    for (const char* name : {"TB1", "T23C", "T23CF"})
        if (t == name)
            return LogLayout::A;
    for (const char* name : {"New Finger", "Static Face", "Old Finger", "Ariya", "Lotus", "T19"})
        if (t == name)
            return LogLayout::B;
    for (const char* name : {"T25C", "610-611", "AI Face"})
        if (t == name)
            return LogLayout::C;
    if (t == "T30Face" || t == "T20Face")
        return LogLayout::D;
    if (t == "T40Face")
        return LogLayout::E;
    return LogLayout::None;
}

std::string NormaliseCard(std::string_view raw)
{
    std::string card = std::string(kNoCard) + std::string(raw);
    return card.substr(card.size() - 8);
}

bool ParseGregorianTimestamp(std::string_view text, double& value)
{
    text = trimmed(text);
    const size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return false;
    const std::string_view date = text.substr(0, space);
    std::string_view time = text.substr(space);
    while (!time.empty() && time.front() == ' ')
        time.remove_prefix(1);
    const size_t s1 = date.find('/');
    const size_t s2 = s1 == std::string_view::npos ? s1 : date.find('/', s1 + 1);
    const size_t c1 = time.find(':');
    if (s2 == std::string_view::npos || c1 == std::string_view::npos)
        return false;
    const size_t c2 = time.find(':', c1 + 1);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (!digits(date.substr(0, s1), 4, 4, y) || !digits(date.substr(s1 + 1, s2 - s1 - 1), 1, 2, mo)
        || !digits(date.substr(s2 + 1), 1, 2, d) || !digits(time.substr(0, c1), 1, 2, h))
        return false;
    if (c2 == std::string_view::npos) {
        if (!digits(time.substr(c1 + 1), 2, 2, mi))
            return false;
    } else if (!digits(time.substr(c1 + 1, c2 - c1 - 1), 2, 2, mi)
        || !digits(time.substr(c2 + 1), 2, 2, se)) {
        return false;
    }
    const auto v = DateTimeValue::fromGregorian(y, mo, d, h, mi, se);
    if (!v)
        return false;
    value = v->days();
    return true;
}

LogReadResult ReadLog(std::string_view content, LogLayout layout, const MarkerCards& markers)
{
    LogReadResult result;
    if (layout == LogLayout::None)
        return result;
    Reader reader(markers, result);
    bool daiGong = false;
    int number = 0;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos)
            end = content.size();
        std::string_view raw = content.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        try {
            switch (layout) {
            case LogLayout::A: {
                if (number == 1)
                    break; // header
                const std::string card = NormaliseCard(field(raw, 3, '\t'));
                if (reader.marker(card))
                    break;
                std::string_view stamp = afterSeparator(raw, 6, '\t').substr(0, 50);
                stamp = stamp.substr(0, stamp.find('\t'));
                const double value = timestampOrFail(stamp);
                reader.add(card, value, positions(stamp, 13), number);
                break;
            }
            case LogLayout::B: {
                std::string line(raw);
                if (!line.empty() && line.front() == 'N')
                    daiGong = line.find("DaiGong") != std::string::npos;
                line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
                if (line.empty() || line.front() == '#')
                    break;
                const std::string_view record = trimmed(field(line, 1, '\t'));
                // A header or comment line: what stands where the record
                // number goes is not a number.
                const std::string_view lead = trimmed(std::string_view(line).substr(0, line.find('\t')));
                int ignored = 0;
                if (!lead.empty() && !digits(lead, 1, 9, ignored))
                    break;
                try {
                    const std::string card = NormaliseCard(field(line, 3, '\t'));
                    if (reader.marker(card))
                        break;
                    std::string stamp(trimmed(afterSeparator(line, 9, '\t').substr(0, 20)));
                    if (stamp.size() == 17)
                        stamp = "20" + stamp;
                    stamp = dashes(stamp);
                    const std::string time = positions(stamp, daiGong ? 13 : 12);
                    const auto rewritten = jalaliYearRule(stamp, time);
                    if (!rewritten)
                        throw LineFailure{"تاريخ اشتباه است"};
                    const double value = timestampOrFail(*rewritten);
                    if (!record.empty() && card != kNoCard)
                        reader.add(card, value, time, number);
                } catch (const LineFailure&) {
                    result.skippedLines.push_back(number);
                }
                break;
            }
            case LogLayout::C: {
                if (number == 1)
                    break;
                const std::string card = NormaliseCard(field(raw, 3, '\t'));
                if (reader.marker(card))
                    break;
                const std::string stamp = dashes(afterSeparator(raw, 8, '\t').substr(0, 19));
                const double value = timestampOrFail(stamp);
                reader.add(card, value, positions(stamp, 12), number);
                break;
            }
            case LogLayout::D: {
                if (number == 1)
                    break;
                std::string line(raw);
                line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
                try {
                    const std::string_view record = field(line, 1, ',');
                    const std::string card = NormaliseCard(field(line, 3, ','));
                    const std::string_view date = field(line, 6, ',');
                    const std::string_view clock = field(line, 7, ',');
                    const std::string_view verified = field(line, 10, ',');
                    if (reader.marker(card))
                        break;
                    const std::string time(clock.substr(0, 5));
                    const double full = timestampOrFail(dashes(std::string(date) + " " + std::string(clock)));
                    const double value = timestampOrFail(dashes(std::string(date) + " " + time));
                    if (!record.empty() && verified == "Success") {
                        reader.add(card, value, time, number);
                        // The Jalali date comes from the full timestamp, seconds and all.
                        result.rows.back().IOSDATE = reader.jalaliOf(full);
                    }
                } catch (const LineFailure&) {
                    result.skippedLines.push_back(number);
                }
                break;
            }
            case LogLayout::E: {
                if (trimmed(raw).empty())
                    break;
                const std::string card = NormaliseCard(trimmed(field(raw, 1, '\t')));
                if (reader.marker(card))
                    break;
                const std::string stamp = dashes(field(raw, 2, '\t'));
                const std::string time = positions(stamp, 12);
                const auto rewritten = jalaliYearRule(stamp, time);
                if (!rewritten)
                    throw LineFailure{std::string(kWrongDateMessage)};
                const double value = timestampOrFail(*rewritten);
                reader.add(card, value, time, number);
                break;
            }
            case LogLayout::None:
                break;
            }
        } catch (const LineFailure& failure) {
            result.failedLine = number;
            result.failure = failure.reason;
            return result;
        }
    }
    return result;
}

} // namespace qelvan::punches
