/*
 * Parses the text of a terminal log file into punch rows, one line at a time. ReadLog skips a
 * leading byte order mark, splits the text on CR, LF or CR LF, numbers the lines from 1 and hands
 * each one to a Reader, which dispatches on the layout. Each layout picks out its card and
 * timestamp columns with the field helpers and readStamp. Any helper that finds a bad field throws
 * a Refusal; read turns it, like a UserError, into a RefusedLine, and later lines are still read.
 * A line whose card equals the leave or mission marker adds no row but sets the kind of the next
 * row that is added.
 */
#include "punches/log_reader.h"

#include "calendar/date_time_value.h"
#include "calendar/jalali_day_number.h"
#include "core/clock_time.h"
#include "core/user_error.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace qelvan::punches {

namespace {

// Eight zeros: NormaliseCard prefixes it so that short cards are left-padded, and layout B refuses
// a card equal to it.
constexpr std::string_view kNoCard = "00000000";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// How many input bytes EscapeForMessage copies before it appends "..."; the cut counts input
// bytes, not escaped output.
constexpr size_t kQuotedLength = 40;

// Years a terminal can have written; anything else is a misread field or a
// date of the other calendar.
constexpr int kFirstGregorianYear = 1900;
constexpr int kLastGregorianYear = 2100;
constexpr int kFirstJalaliYear = 1300;
constexpr int kLastJalaliYear = 1500;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are removed; CR and LF never reach here because ReadLog splits lines on
// them.
std::string_view trimmed(std::string_view t)
{
    while (!t.empty() && isBlank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && isBlank(t.back()))
        t.remove_suffix(1);
    return t;
}

bool allDigits(std::string_view t)
{
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Callers pass only digit strings of at most four characters, as checked by dateParts, so the sum
// cannot overflow.
int numberOf(std::string_view digits)
{
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// Why a line is refused.
struct Refusal {
    std::string reason;
};

// Throwing lets any depth of helper calls abandon the line at once; Reader::read catches it, and
// ParseGregorianTimestamp turns it into false.
[[noreturn]] void refuse(std::string reason)
{
    throw Refusal{std::move(reason)};
}

std::string quoted(std::string_view text)
{
    return EscapeForMessage(text);
}

// Field n (1-based): the text between the (n-1)-th and the n-th separator;
// empty when the n-th separator is missing.
std::optional<std::string_view> field(std::string_view line, int n, char separator)
{
    // Example: field("a\tb\tc", 2, '\t') moves start past the tab at 1 to 2, finds the next tab at
    // 3 and returns "b"; asking for column 3 gives nullopt, because the last column has no
    // separator after it.
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const size_t at = line.find(separator, start);
        if (at == std::string_view::npos)
            return std::nullopt;
        start = at + 1;
    }
    const size_t end = line.find(separator, start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return line.substr(start, end - start);
}

std::string_view requiredField(std::string_view line, int n, char separator)
{
    const auto f = field(line, n, separator);
    if (!f)
        refuse("ستون " + std::to_string(n) + " در اين سطر نيست");
    return *f;
}

// The text after the n-th separator.
std::string_view afterSeparator(std::string_view line, int n, char separator)
{
    // Unlike field, this keeps everything to the end of the line, so the timestamp may be the last
    // column; a missing separator refuses and names column n+1.
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const size_t at = line.find(separator, start);
        if (at == std::string_view::npos)
            refuse("ستون " + std::to_string(n + 1) + " در اين سطر نيست");
        start = at + 1;
    }
    return line.substr(start);
}

// A timestamp never holds a tab: what follows one is the next column.
std::string_view upToTab(std::string_view t)
{
    // With no tab, find gives npos and substr keeps the whole text.
    return t.substr(0, t.find('\t'));
}

// Layouts B and D drop NUL bytes before they read any column.
std::string withoutNul(std::string_view t)
{
    std::string s(t);
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

// dateParts accepts only '/', so yyyy-MM-dd is turned into yyyy/MM/dd first.
std::string dashes(std::string_view t)
{
    std::string s(t);
    std::replace(s.begin(), s.end(), '-', '/');
    return s;
}

// The card column, trimmed: digits only; longer numbers keep their last eight.
std::string cardOf(std::string_view raw)
{
    // A card of "123" is padded to "00000123"; "1234567890" keeps its last eight, "34567890".
    const std::string_view card = trimmed(raw);
    if (card.empty())
        refuse("شماره کارت خالي است");
    if (!allDigits(card))
        refuse("شماره کارت بايد فقط رقم باشد: " + quoted(card));
    return NormaliseCard(card);
}

enum class Calendars { Gregorian, GregorianOrJalali };

// A punch time: the day and the clock time.
struct Stamp {
    int32_t day = 0; // JalaliDayNumber
    Millis clock = 0;
};

// Y/M/D with a four-digit year and one or two digits for month and day.
bool dateParts(std::string_view text, std::string_view& year, int& month, int& day)
{
    // Checks only the shape; ranges are checked by the callers. Months "07" and "7" both read as
    // 7, and an empty month or day fails allDigits, so "Y//D" is not a date.
    const size_t s1 = text.find('/');
    // s2 stays npos when the first slash is missing, so one test covers both missing slashes.
    const size_t s2 = s1 == std::string_view::npos ? s1 : text.find('/', s1 + 1);
    if (s2 == std::string_view::npos)
        return false;
    year = text.substr(0, s1);
    const std::string_view m = text.substr(s1 + 1, s2 - s1 - 1);
    const std::string_view d = text.substr(s2 + 1);
    if (year.size() != 4 || !allDigits(year) || m.size() > 2 || !allDigits(m) || d.size() > 2
        || !allDigits(d))
        return false;
    month = numberOf(m);
    day = numberOf(d);
    return true;
}

int32_t gregorianDay(std::string_view text)
{
    std::string_view yearText;
    int month = 0, day = 0;
    if (!dateParts(text, yearText, month, day))
        refuse("تاريخ تردد خوانده نشد: " + quoted(text));
    const int year = numberOf(yearText);
    if (year < kFirstGregorianYear || year > kLastGregorianYear)
        refuse("سال " + std::string(yearText)
            + " براي تاريخ ميلادي پذيرفتني نيست (1900 تا 2100): " + quoted(text));
    // Here month and day are checked against GregorianMonthLength; the Jalali path relies on
    // EncodeJalaliDay giving no value instead.
    if (month < 1 || month > 12 || day < 1 || day > GregorianMonthLength(year, month))
        refuse(std::string(kWrongDateMessage) + ": " + quoted(text));
    // The offset puts the result on the numbering that jalaliDay returns, since both fill
    // Stamp::day.
    return static_cast<int32_t>(DaysFromGregorian(year, month, day) + kDateTimeZeroDayNumber);
}

int32_t jalaliDay(std::string_view text)
{
    std::string_view yearText;
    int month = 0, day = 0;
    if (!dateParts(text, yearText, month, day))
        refuse("تاريخ تردد خوانده نشد: " + quoted(text));
    const int year = numberOf(yearText);
    if (year < kFirstJalaliYear || year > kLastJalaliYear)
        refuse("سال " + std::string(yearText)
            + " براي تاريخ شمسي پذيرفتني نيست (1300 تا 1500): " + quoted(text));
    const auto number = EncodeJalaliDay(year, month, day);
    if (!number)
        refuse(std::string(kWrongDateMessage) + ": " + quoted(text));
    return *number;
}

// H:MM or HH:MM with optional :SS.
Millis clockOf(std::string_view text)
{
    // A colon at index 1 or 2 admits H:MM and HH:MM; what follows must be exactly MM or MM:SS
    // before ReadTimeStrict checks the values. "7:05:30" passes with rest "05:30", while "7:5" is
    // refused because its rest has one character.
    const size_t colon = text.find(':');
    const bool shaped = colon == 1 || colon == 2;
    const std::string_view rest = shaped ? text.substr(colon + 1) : std::string_view();
    const bool minutes = rest.size() == 2 || (rest.size() == 5 && rest[2] == ':');
    const auto value = shaped && minutes ? ReadTimeStrict(text) : std::nullopt;
    if (!value)
        refuse("ساعت تردد اشتباه است: " + quoted(text));
    return *value;
}

// "date time": the date, then blanks, then the clock time. A date whose year
// starts with 13 or 14 is Jalali where the layout allows it.
Stamp readStamp(std::string_view text, Calendars calendars)
{
    // The first space or tab splits the date from the clock. Blanks between them are trimmed, but
    // a blank left inside the clock part means a third token and is refused.
    text = trimmed(text);
    if (text.empty())
        refuse("زمان تردد خالي است");
    const size_t gap = text.find_first_of(" \t");
    if (gap == std::string_view::npos)
        refuse("زمان تردد خوانده نشد: " + quoted(text));
    const std::string_view date = text.substr(0, gap);
    const std::string_view clock = trimmed(text.substr(gap));
    if (clock.find_first_of(" \t") != std::string_view::npos)
        refuse("زمان تردد خوانده نشد: " + quoted(text));
    // Only the first two characters decide: with GregorianOrJalali any year starting 13 or 14 is
    // read as Jalali and checked against 1300 to 1500, and any other year is read as Gregorian.
    const bool jalali
        = calendars == Calendars::GregorianOrJalali && (date.starts_with("13") || date.starts_with("14"));
    Stamp stamp;
    stamp.day = jalali ? jalaliDay(date) : gregorianDay(date);
    stamp.clock = clockOf(clock);
    return stamp;
}

class Reader {
public:
    // An unset marker is stored as empty, so marker() skips it and an all-zero card is never taken
    // as a marker.
    Reader(const MarkerCards& markers, LogReadResult& result)
        : leave_(IsUnsetCard(markers.leave) ? std::string() : markers.leave)
        , mission_(IsUnsetCard(markers.mission) ? std::string() : markers.mission)
        , result_(result)
    {
    }

    // The line number is stored before parsing so that add() can give it to the row. The layout
    // methods return void, so `return layoutX(line)` only ends the switch.
    void read(std::string_view line, int number, LogLayout layout)
    {
        line_ = number;
        try {
            switch (layout) {
            case LogLayout::A:
                return layoutA(line);
            case LogLayout::B:
                return layoutB(line);
            case LogLayout::C:
                return layoutC(line);
            case LogLayout::D:
                return layoutD(line);
            case LogLayout::E:
                return layoutE(line);
            case LogLayout::None:
                return;
            }
        } catch (const Refusal& r) {
            result_.refused.push_back({number, r.reason});
        } catch (const UserError& e) {
            result_.refused.push_back({number, e.message()});
        }
    }

private:
    // A blank line holds nothing, and a file often ends with one.
    static bool blank(std::string_view line) { return trimmed(line).empty(); }

    void layoutA(std::string_view line)
    {
        if (line_ == 1 || blank(line))
            return; // header
        const std::string card = cardOf(requiredField(line, 3, '\t'));
        if (marker(card))
            return;
        add(card, readStamp(upToTab(afterSeparator(line, 6, '\t').substr(0, 50)), Calendars::Gregorian),
            true);
    }

    // There is no fixed header line: lines starting with '#', or whose first column starts with a
    // non-digit, are skipped rather than refused. The timestamp comes after the ninth tab and is
    // cut to 20 characters.
    void layoutB(std::string_view raw)
    {
        const std::string line = withoutNul(raw);
        if (blank(line) || line.front() == '#')
            return;
        // A header or a note ("No ...", "N DaiGong ...") starts with a letter
        // where a punch line has its record number.
        const std::string_view record = trimmed(std::string_view(line).substr(0, line.find('\t')));
        if (!record.empty() && !(record.front() >= '0' && record.front() <= '9'))
            return;
        const std::string card = cardOf(requiredField(line, 3, '\t'));
        if (marker(card))
            return;
        std::string stamp(trimmed(upToTab(afterSeparator(line, 9, '\t').substr(0, 20))));
        // A two-digit year is of this century.
        const size_t separator = stamp.find_first_of("-/");
        // A two-digit year before the first '-' or '/' gets "20" in front, so "YY-MM-DD hh:mm"
        // becomes "20YY-MM-DD hh:mm"; with no space, find gives npos and the test still holds.
        if (separator == 2 && separator < stamp.find(' '))
            stamp = "20" + stamp;
        const Stamp read = readStamp(dashes(stamp), Calendars::GregorianOrJalali);
        // The record column is checked only after the card and stamp are read, so a line with a
        // bad card is refused for the card first.
        if (record.empty())
            refuse("شماره رکورد خالي است");
        if (!allDigits(record))
            refuse("شماره رکورد بايد عدد باشد: " + quoted(record));
        // Only this layout refuses the all-zero card, and only after the marker check.
        if (card == kNoCard)
            refuse("شماره کارت صفر است");
        add(card, read, false);
    }

    // Like layout A, except the timestamp follows the eighth tab, is cut to 19 characters and may
    // use dashes.
    void layoutC(std::string_view line)
    {
        if (line_ == 1 || blank(line))
            return; // header
        const std::string card = cardOf(requiredField(line, 3, '\t'));
        if (marker(card))
            return;
        add(card,
            readStamp(dashes(upToTab(afterSeparator(line, 8, '\t').substr(0, 19))), Calendars::Gregorian),
            true);
    }

    void layoutD(std::string_view raw)
    {
        if (line_ == 1)
            return; // header
        const std::string line = withoutNul(raw);
        if (blank(line))
            return;
        const std::string card = cardOf(requiredField(line, 3, ','));
        if (marker(card))
            return;
        if (trimmed(requiredField(line, 1, ',')).empty())
            refuse("شماره رکورد خالي است");
        const auto verified = field(line, 10, ',');
        if (!verified)
            refuse("نتيجه شناسايي خوانده نشد (بعد از ستون 10 ويرگول نيست)");
        if (*verified != "Success")
            refuse("شناسايي موفق نبود: " + quoted(*verified));
        const std::string date(requiredField(line, 6, ','));
        const std::string clock(requiredField(line, 7, ','));
        add(card, readStamp(dashes(date + " " + clock), Calendars::Gregorian), false);
    }

    // There is no header. The card is column 1 and the whole timestamp is column 2, so both need a
    // tab after them; Jalali years are accepted.
    void layoutE(std::string_view line)
    {
        if (blank(line))
            return;
        const std::string card = cardOf(requiredField(line, 1, '\t'));
        if (marker(card))
            return;
        add(card, readStamp(dashes(requiredField(line, 2, '\t')), Calendars::GregorianOrJalali), false);
    }

    // True when the card is a set marker: the running kind changes, no row.
    bool marker(const std::string& card)
    {
        // The leave card is tested first, so a card set as both markers always marks leave. A
        // second marker before any punch replaces the first.
        if (!leave_.empty() && card == leave_) {
            kind_ = PunchKind::Leave;
            return true;
        }
        if (!mission_.empty() && card == mission_) {
            kind_ = PunchKind::Mission;
            return true;
        }
        return false;
    }

    // Only some layouts keep the seconds of a punch.
    void add(const std::string& card, const Stamp& stamp, bool withSeconds)
    {
        // The clock is in Millis: 08:15:42 gives minute 495 and second 42. Resetting kind_ here
        // makes a marker apply to the next added row only, even when refused lines come between
        // them.
        const int second = withSeconds ? static_cast<int>(stamp.clock % kMinute / kSecond) : 0;
        result_.rows.push_back(
            {card, stamp.day, static_cast<int>(stamp.clock / kMinute), second, kind_, line_});
        kind_ = PunchKind::Punch;
    }

    const std::string leave_; // empty when unset
    const std::string mission_;
    LogReadResult& result_;
    int line_ = 0;
    PunchKind kind_ = PunchKind::Punch;
};

} // namespace

namespace {

// ReadableDeviceTypes returns the names in this order. Lookups compare the whole name exactly,
// case included.
constexpr std::pair<std::string_view, LogLayout> kDeviceTypes[]
    = {{"TB1", LogLayout::A}, {"T23C", LogLayout::A}, {"T23CF", LogLayout::A}, {"New Finger", LogLayout::B},
        {"Static Face", LogLayout::B}, {"Old Finger", LogLayout::B}, {"Ariya", LogLayout::B},
        {"Lotus", LogLayout::B}, {"T19", LogLayout::B}, {"T25C", LogLayout::C}, {"610-611", LogLayout::C},
        {"AI Face", LogLayout::C}, {"T30Face", LogLayout::D}, {"T20Face", LogLayout::D},
        {"T40Face", LogLayout::E}};

} // namespace

// A linear scan; an unknown name gives None, for which ReadLog returns an empty result.
LogLayout LayoutForDeviceType(std::string_view t)
{
    for (const auto& [name, layout] : kDeviceTypes)
        if (t == name)
            return layout;
    return LogLayout::None;
}

const std::vector<std::string_view>& ReadableDeviceTypes()
{
    // Built once on first call and returned by reference for the life of the program.
    static const std::vector<std::string_view> all = [] {
        std::vector<std::string_view> v;
        for (const auto& entry : kDeviceTypes)
            v.push_back(entry.first);
        return v;
    }();
    return all;
}

// "123" becomes "00000000123" and keeps its last eight, "00000123"; empty input gives "00000000".
std::string NormaliseCard(std::string_view raw)
{
    std::string card = std::string(kNoCard) + std::string(raw);
    return card.substr(card.size() - 8);
}

bool IsUnsetCard(std::string_view card)
{
    // An empty string has no non-zero character either, so it also counts as unset.
    return card.find_first_not_of('0') == std::string_view::npos;
}

std::string EscapeForMessage(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == kQuotedLength) {
            out += "...";
            break;
        }
        // Each byte outside 0x20..0x7E, such as a tab or any code page 1256 letter, becomes four
        // characters: a tab is written "\x09".
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

bool ParseGregorianTimestamp(std::string_view text, double& value)
{
    try {
        const Stamp stamp = readStamp(text, Calendars::Gregorian);
        // The clock is added as a fraction of a day, so 06:00 adds 0.25 to the day's date-time
        // value.
        value = DayNumberToDateTime(stamp.day) + static_cast<double>(stamp.clock) / static_cast<double>(kDay);
        return true;
    } catch (const Refusal&) {
        return false;
    }
}

LogReadResult ReadLog(std::string_view content, LogLayout layout, const MarkerCards& markers)
{
    LogReadResult result;
    if (layout == LogLayout::None)
        return result;
    if (content.starts_with(kByteOrderMark))
        content.remove_prefix(kByteOrderMark.size());
    Reader reader(markers, result);
    int number = 0;
    size_t start = 0;
    // Every line is numbered, blank ones too. Text that ends in a line break yields no extra empty
    // line, because the loop stops once start reaches the end.
    while (start < content.size()) {
        size_t end = content.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = content.size();
        const std::string_view line = content.substr(start, end - start);
        start = end + 1;
        // A CR directly followed by LF is one break; a lone CR or LF each ends a line, so "\r\r"
        // leaves an empty line between.
        if (end < content.size() && content[end] == '\r' && start < content.size() && content[start] == '\n')
            ++start;
        reader.read(line, ++number, layout);
    }
    return result;
}

} // namespace qelvan::punches
