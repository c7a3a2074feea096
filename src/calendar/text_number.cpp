/*
 * Small text helpers: a strict integer parser, a splitter that keeps empty parts, and zero-padding
 * to a width.
 */
#include "calendar/text_number.h"

#include <cstdint>
#include <limits>

namespace qelvan {

std::optional<int> ParseInt(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    while (end != p && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end)
        return std::nullopt;
    int64_t value = 0;
    for (; p != end; ++p) {
        // Unsigned subtraction wraps characters below '0' to large values, so one comparison
        // rejects every non-digit.
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9)
            return std::nullopt;
        value = value * 10 + digit;
        // Stopping past 2^31 keeps the int64 from overflowing on long inputs while still letting
        // "-2147483648" through before the sign is applied; the final range check then rejects
        // "2147483648".
        if (value > int64_t{1} << 31)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

std::vector<std::string_view> SplitText(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t pos = text.find(separator, start);
        if (pos == std::string_view::npos) {
            // An empty text or a trailing separator yields an empty last part; "a//b" gives "a",
            // "" and "b".
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::string PadLeft(std::string_view text, int width)
{
    std::string result;
    // A text already at or above the width is returned unchanged, never cut.
    if (static_cast<int>(text.size()) < width)
        result.assign(static_cast<size_t>(width) - text.size(), '0');
    result.append(text);
    return result;
}

} // namespace qelvan
