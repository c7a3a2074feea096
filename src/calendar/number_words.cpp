/*
 * Spells whole numbers in Persian or English words. A double is rounded to a digit text and
 * handled by the text overload, which validates the digits and writes any negative number as zero.
 * Persian text of up to twelve significant digits becomes an int64 for persianWords, which peels
 * off billions, millions and thousands and spells each group with threeDigitWords; longer texts
 * are split recursively under the word for 10^9. English always works on digit text, grouping
 * three digits at a time from the right under short-scale names and recursing past the largest
 * name.
 */
#include "calendar/number_words.h"

#include "core/user_error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace qelvan {

namespace {

// Indexed by hundreds digit minus 1; kTens starts at twenty, so it is indexed by tens digit minus
// 2, and kOnes covers 1..19 at value minus 1.
constexpr std::array<std::string_view, 9> kHundreds
    = {"يكصد", "دويست", "سيصد", "چهارصد", "پانصد", "ششصد", "هفتصد", "هشتصد", "نهصد"};
constexpr std::array<std::string_view, 8> kTens
    = {"بيست", "سي", "چهل", "پنجاه", "شصت", "هفتاد", "هشتاد", "نود"};
constexpr std::array<std::string_view, 19> kOnes = {"يك", "دو", "سه", "چهار", "پنج", "شش", "هفت", "هشت", "نه",
    "ده", "يازده", "دوازده", "سيزده", "چهارده", "پانزده", "شانزده", "هفده", "هجده", "نوزده"};
constexpr std::string_view kBillion = "ميليارد";
constexpr std::string_view kMillion = "ميليون";
constexpr std::string_view kThousand = "هزار";
constexpr std::string_view kZero = "صفر";
// Placed between every spelled part, including after the hundreds and between tens and ones.
constexpr std::string_view kJoiner = " و ";

// 1..999
std::string threeDigitWords(int64_t n)
{
    std::string text;
    if (n >= 100)
        text += kHundreds[static_cast<size_t>(n / 100 - 1)];
    // Example: 305 gives kHundreds[2], the joiner and kOnes[4]; 120 gives kHundreds[0], the joiner
    // and kTens[0]; 300 returns after the hundreds with no joiner.
    const int64_t r = n % 100;
    if (r == 0)
        return text;
    if (n >= 100)
        text += kJoiner;
    // Remainders up to 19 have their own words, so only 20..99 are built from tens plus ones.
    if (r > 19) {
        text += kTens[static_cast<size_t>(r / 10 - 2)];
        if (r % 10 != 0) {
            text += kJoiner;
            text += kOnes[static_cast<size_t>(r % 10 - 1)];
        }
    } else {
        text += kOnes[static_cast<size_t>(r - 1)];
    }
    return text;
}

std::string persianWords(int64_t value)
{
    if (value <= 0)
        return std::string(kZero);
    // Scales are tried from largest down, so each quotient stays below 1000 except the billions
    // count, which can exceed 999 and is spelled by recursion.
    static constexpr std::array<std::pair<int64_t, std::string_view>, 3> scales = {{
        {1'000'000'000, kBillion},
        {1'000'000, kMillion},
        {1'000, kThousand},
    }};
    std::string text;
    for (const auto& [scale, word] : scales) {
        if (value >= scale) {
            const int64_t q = value / scale;
            value %= scale;
            text += q < 1000 ? threeDigitWords(q) : persianWords(q);
            text += ' ';
            text += word;
            // A scale with nothing left below it ends without a trailing joiner, e.g. 2000000 is
            // just the millions part.
            if (value == 0)
                return text;
            text += kJoiner;
        }
        // Once the remainder fits three digits it finishes the text; 2000500 spells the millions,
        // a joiner, then 500, while 1000005000 skips the empty million scale and ends at the
        // thousands.
        if (value <= 999)
            return text + threeDigitWords(value);
    }
    return text;
}

// Validates a digit text: optional sign, then at least one ASCII digit.
std::string_view checkedDigits(std::string_view text, bool& negative)
{
    // The returned view points into the caller's text, past any sign.
    negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        throw UserError(std::string(kWrongNumberMessage));
    for (char ch : text)
        if (ch < '0' || ch > '9')
            throw UserError(std::string(kWrongNumberMessage));
    return text;
}

bool isAllZero(std::string_view digits)
{
    return digits.find_first_not_of('0') == std::string_view::npos;
}

int64_t toInt64(std::string_view digits)
{
    // No overflow check: callers pass at most twelve digits.
    int64_t v = 0;
    for (char ch : digits)
        v = v * 10 + (ch - '0');
    return v;
}

std::string roundedDigits(double value)
{
    if (!std::isfinite(value))
        throw UserError(std::string(kWrongNumberMessage));
    // nearbyint follows the current rounding mode, so 2.5 gives 2 and 3.5 gives 4; %.0f writes
    // every integer digit, and the buffer fits the longest finite double. A negative value keeps
    // its minus sign, which the text overloads then turn into zero.
    const double rounded = std::nearbyint(value); // default rounding: ties to even
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
    return buffer;
}

// English, short scale. Groups of three digits from the right.
constexpr std::array<std::string_view, 20> kEnglishOnes
    = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
        "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 10> kEnglishTens
    = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
constexpr std::array<std::string_view, 11> kEnglishScales = {"", "thousand", "million", "billion", "trillion",
    "quadrillion", "quintillion", "sextillion", "septillion", "octillion", "nonillion"};

std::string englishThree(int n)
{
    std::string text;
    if (n >= 100) {
        // n is 1..999 here; e.g. 342 becomes "three hundred forty-two".
        text += kEnglishOnes[static_cast<size_t>(n / 100)];
        text += " hundred";
    }
    const int r = n % 100;
    if (r == 0)
        return text;
    if (!text.empty())
        text += ' ';
    if (r < 20) {
        text += kEnglishOnes[static_cast<size_t>(r)];
    } else {
        // The first two entries of kEnglishTens are empty because remainders below 20 never reach
        // this branch.
        text += kEnglishTens[static_cast<size_t>(r / 10)];
        if (r % 10 != 0) {
            text += '-';
            text += kEnglishOnes[static_cast<size_t>(r % 10)];
        }
    }
    return text;
}

std::string englishWords(std::string_view digits)
{
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos)
        return std::string(kEnglishOnes[0]);
    digits.remove_prefix(first);
    // Eleven scale names cover 33 digits.
    const size_t maxDigits = kEnglishScales.size() * 3;
    if (digits.size() > maxDigits) {
        // Beyond the named scales: the leading part counts in nonillions.
        const std::string_view rest = digits.substr(0, digits.size() - (maxDigits - 3));
        const std::string_view low = digits.substr(digits.size() - (maxDigits - 3));
        std::string text = englishWords(rest) + " " + std::string(kEnglishScales.back());
        if (!isAllZero(low))
            text += " " + englishWords(low);
        return text;
    }
    std::string text;
    // Groups are counted rounding up; the first group takes the 1..3 leftover digits, e.g. "12345"
    // reads "12" with "thousand" and then "345".
    const size_t groups = (digits.size() + 2) / 3;
    size_t pos = 0;
    for (size_t g = groups; g-- > 0;) {
        const size_t len = digits.size() - pos - g * 3;
        const int n = static_cast<int>(toInt64(digits.substr(pos, len)));
        pos += len;
        // All-zero groups add nothing, so 1000001 reads "one million one".
        if (n == 0)
            continue;
        if (!text.empty())
            text += ' ';
        text += englishThree(n);
        if (g > 0) {
            text += ' ';
            text += kEnglishScales[g];
        }
    }
    return text;
}

} // namespace

std::string TDzUtil::NumberToPersianWords(int64_t value)
{
    return persianWords(value);
}

std::string TDzUtil::NumberToPersianWords(double value)
{
    return NumberToPersianWords(std::string_view(roundedDigits(value)));
}

std::string TDzUtil::NumberToPersianWords(std::string_view text)
{
    bool negative = false;
    const std::string_view digits = checkedDigits(text, negative);
    if (negative)
        return std::string(kZero);
    std::string_view significant = digits;
    // min turns npos into the full length, so an all-zero text ends empty, which toInt64 reads as
    // 0 and persianWords writes as zero.
    significant.remove_prefix(std::min(significant.find_first_not_of('0'), significant.size()));
    if (significant.size() > 12) {
        // The last nine digits and the rest, joined by the word for 10^9; nine
        // zeros add nothing (a slip must not read "... billion and zero").
        const std::string_view rest = significant.substr(0, significant.size() - 9);
        const std::string_view low = significant.substr(significant.size() - 9);
        std::string text = NumberToPersianWords(rest);
        text += ' ';
        text += kBillion;
        if (isAllZero(low))
            return text;
        text += kJoiner;
        text += NumberToPersianWords(low);
        return text;
    }
    return persianWords(toInt64(significant));
}

std::string TDzUtil::NumberToEnglishWords(int64_t value)
{
    // Values not above zero are written as zero before any digit text is made.
    return value <= 0 ? std::string(kEnglishOnes[0]) : englishWords(std::to_string(value));
}

std::string TDzUtil::NumberToEnglishWords(double value)
{
    return NumberToEnglishWords(std::string_view(roundedDigits(value)));
}

std::string TDzUtil::NumberToEnglishWords(std::string_view text)
{
    bool negative = false;
    const std::string_view digits = checkedDigits(text, negative);
    if (negative)
        return std::string(kEnglishOnes[0]);
    return englishWords(digits);
}

} // namespace qelvan
