/*
 * Implements Money's arithmetic and text forms on ten-thousandths held in an int64_t. Every
 * product or share goes through mulDivRounded, which multiplies magnitudes into a 128-bit Product,
 * divides by long division and rounds half away from zero, throwing std::overflow_error when the
 * result leaves int64_t. parse reads signed text digit by digit through digitAt into whole and
 * fractional parts. format divides back down to the requested decimals before grouping the whole
 * part by thousands.
 */
#include "core/money.h"

#include <limits>
#include <stdexcept>

namespace qelvan {

namespace {

// |a × b| / d and the remainder, through a 128-bit product kept in two
// halves (portable: no compiler's 128-bit type).
struct Product {
    uint64_t high = 0;
    uint64_t low = 0;
};

Product multiply(uint64_t a, uint64_t b)
{
    // Splits each factor into 32-bit halves so each of the four partial products fits in 64 bits.
    const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
    const uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const uint64_t ll = aLow * bLow;
    const uint64_t lh = aLow * bHigh;
    const uint64_t hl = aHigh * bLow;
    const uint64_t hh = aHigh * bHigh;
    // middle gathers bits 32 to 63 of the result from at most three 32-bit values, so it cannot
    // overflow; its top bits carry into high.
    const uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    Product p;
    p.low = (middle << 32) | (ll & 0xFFFFFFFFu);
    p.high = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
    return p;
}

// a × b / d rounded half away from zero; d > 0. Throws when the result does
// not fit.
int64_t mulDivRounded(int64_t a, int64_t b, int64_t d)
{
    // Magnitudes are worked on unsigned; 0 minus the unsigned value turns INT64_MIN into 2^63
    // without signed overflow.
    const bool negative = (a < 0) != (b < 0);
    const auto magnitude
        = [](int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); };
    const Product p = multiply(magnitude(a), magnitude(b));
    const auto divisor = static_cast<uint64_t>(d);
    // A high half at or above d would need a quotient of more than 64 bits, so it is refused
    // before dividing.
    if (p.high >= divisor)
        throw std::overflow_error("money out of range");
    // Long division of the 128-bit product, one bit at a time.
    uint64_t quotient = 0;
    uint64_t remainder = p.high;
    for (int bit = 63; bit >= 0; --bit) {
        // The bit shifted out is kept: when it is set, the shifted value is at least 2^64, above
        // any divisor, so the subtraction is due and wraps to the right value.
        const bool carry = (remainder >> 63) != 0;
        remainder = (remainder << 1) | ((p.low >> bit) & 1u);
        quotient <<= 1;
        if (carry || remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1u;
        }
    }
    // Rounds up when 2 × remainder ≥ d, written without doubling so it cannot overflow: 7 / 2
    // leaves 1, and 1 ≥ 2 − 1 turns 3 into 4.
    if (remainder >= divisor - remainder)
        ++quotient;
    // Rounding can push the magnitude past INT64_MAX, so it is checked before the sign goes back.
    if (quotient > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        throw std::overflow_error("money out of range");
    const auto result = static_cast<int64_t>(quotient);
    return negative ? -result : result;
}

int64_t divideRounded(int64_t n, int64_t d)
{
    return mulDivRounded(n, 1, d);
}

// The value of one digit at text[i], ASCII, Persian or Arabic-Indic (UTF-8);
// sets `length` to its bytes. -1 when there is no digit there.
int digitAt(std::string_view text, size_t i, size_t& length)
{
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9') {
        length = 1;
        return c - '0';
    }
    if (i + 1 < text.size()) {
        const auto d = static_cast<unsigned char>(text[i + 1]);
        // U+06F0..U+06F9 (Persian) and U+0660..U+0669 (Arabic-Indic).
        if (c == 0xDB && d >= 0xB0 && d <= 0xB9) {
            length = 2;
            return d - 0xB0;
        }
        if (c == 0xD9 && d >= 0xA0 && d <= 0xA9) {
            length = 2;
            return d - 0xA0;
        }
    }
    return -1;
}

bool startsWith(std::string_view text, size_t i, std::string_view what)
{
    return text.substr(i, what.size()) == what;
}

} // namespace

std::optional<Money> Money::parse(std::string_view text)
{
    // Only spaces and tabs are trimmed here, not line ends.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    bool negative = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t whole = 0;
    int wholeDigits = 0;
    int fraction = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    bool lastWasSeparator = false;
    constexpr std::string_view kArabicThousands = "\xD9\xAC"; // U+066C
    constexpr std::string_view kArabicDecimal = "\xD9\xAB"; // U+066B
    while (i < text.size()) {
        size_t length = 0;
        const int d = digitAt(text, i, length);
        if (d >= 0) {
            if (inFraction) {
                // A fifth decimal is refused rather than rounded.
                if (++fractionDigits > 4)
                    return std::nullopt;
                fraction = fraction * 10 + d;
            } else {
                whole = whole * 10 + d;
                // More than 14 whole digits is refused; 10^14 × kScale = 10^18 stays below the
                // int64_t limit.
                if (++wholeDigits > 14)
                    return std::nullopt;
            }
            lastWasSeparator = false;
            i += length;
            continue;
        }
        // A thousands separator needs a digit right before it, so ",5" and "1,,2" fail; the size
        // of the digit groups is not checked.
        if (!inFraction && wholeDigits > 0 && !lastWasSeparator
            && (text[i] == ',' || startsWith(text, i, kArabicThousands))) {
            lastWasSeparator = true;
            i += text[i] == ',' ? 1 : kArabicThousands.size();
            continue;
        }
        // A point straight after a separator is refused, as is a second point; a leading point, as
        // in ".5", is accepted.
        if (!inFraction && !lastWasSeparator && (text[i] == '.' || startsWith(text, i, kArabicDecimal))) {
            inFraction = true;
            i += text[i] == '.' ? 1 : kArabicDecimal.size();
            continue;
        }
        return std::nullopt;
    }
    if (wholeDigits == 0 && fractionDigits == 0)
        return std::nullopt;
    // Text ending in a separator, or in a point with no decimals such as "12.", is refused.
    if (lastWasSeparator || (inFraction && fractionDigits == 0))
        return std::nullopt;
    // Pads the fraction to four places: "2.5" reads fraction 5 with one digit, made 5000, so units
    // = 2 × 10,000 + 5000 = 25,000.
    for (int k = fractionDigits; k < 4; ++k)
        fraction *= 10;
    const int64_t units = whole * kScale + fraction;
    return Money(negative ? -units : units);
}

int64_t Money::rounded() const
{
    return divideRounded(units_, kScale);
}

std::string Money::format(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    int64_t step = 1;
    for (int k = decimals; k < 4; ++k)
        step *= 10;
    // With decimals 0 the step is 10,000: units 12,345,675,000 (1234567.5) divide to 1,234,567.5
    // and round to 1,234,568.
    const int64_t value = divideRounded(units_, step); // in units of 10^-decimals
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint64_t places = 1;
    for (int k = 0; k < decimals; ++k)
        places *= 10;
    const uint64_t whole = magnitude / places;
    const uint64_t fraction = magnitude % places;

    std::string digitsText = whole == 0 ? "0" : "";
    for (uint64_t w = whole; w > 0; w /= 10)
        digitsText.insert(digitsText.begin(), static_cast<char>('0' + static_cast<int>(w % 10)));
    std::string out;
    // The sign follows the rounded value, so an amount that rounds to zero prints no minus sign.
    if (value < 0)
        out += '-';
    for (size_t k = 0; k < digitsText.size(); ++k) {
        // A comma goes before each digit that has a multiple of three digits after it: in
        // "1234568" at positions 1 and 4, giving "1,234,568".
        if (k > 0 && (digitsText.size() - k) % 3 == 0)
            out += ',';
        out += digitsText[k];
    }
    if (decimals > 0) {
        std::string f(static_cast<size_t>(decimals), '0');
        uint64_t rest = fraction;
        // Fraction digits are filled from the right, so leading zeros stay: fraction 5 at two
        // places is "05".
        for (int k = decimals - 1; k >= 0; --k) {
            f[static_cast<size_t>(k)] = static_cast<char>('0' + static_cast<int>(rest % 10));
            rest /= 10;
        }
        out += '.';
        out += f;
    }
    return out;
}

Money Money::scaled(int64_t numerator, int64_t denominator) const
{
    if (denominator == 0)
        throw std::domain_error("money scaled by a zero denominator");
    // The sign moves to the numerator so mulDivRounded always gets a positive divisor.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return Money(mulDivRounded(units_, numerator, denominator));
}

Money Money::percent(Money percentage) const
{
    // Divides by 100 × kScale because the percentage is itself in ten-thousandths: 7 percent
    // (70,000 units) of 1,000 (10,000,000 units) gives 10,000,000 × 70,000 / 1,000,000 = 700,000
    // units, or 70.
    return Money(mulDivRounded(units_, percentage.units_, 100 * kScale));
}

} // namespace qelvan
