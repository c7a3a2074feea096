/*
 * Checks how numbers are spelled as Persian and English words from integers, floating values and
 * digit strings. Negative values of every form come out as zero, and floating values are rounded
 * half to even before spelling. The digit-string forms accept numbers wider than int64 and leading
 * zeros, but throw UserError on text that is not a number.
 */
#include "calendar/number_words.h"

#include "core/user_error.h"

#include <gtest/gtest.h>

namespace qelvan {
namespace {

TEST(NumberToPersianWords, Integers)
{
    struct Case {
        int64_t value;
        const char* words;
    };
    // Persian here has no separate word for 10^12: one trillion and five trillion are spelled as a
    // thousand and five thousand billions.
    const Case cases[] = {
        {0, "صفر"},
        {-7, "صفر"},
        {5, "پنج"},
        {19, "نوزده"},
        {20, "بيست"},
        {120, "يكصد و بيست"},
        {999, "نهصد و نود و نه"},
        {1000, "يك هزار"},
        {1'000'005, "يك ميليون و پنج"},
        {300, "سيصد"},
        {321, "سيصد و بيست و يك"},
        {200, "دويست"},
        {400, "چهارصد"},
        {2'300'000, "دو ميليون و سيصد هزار"},
        {300'000'000, "سيصد ميليون"},
        {1'000'000'000'000, "يك هزار ميليارد"},
        {1'000'001'000, "يك ميليارد و يك هزار"},
        {999'999'999'999,
            "نهصد و نود و نه ميليارد و نهصد و نود و نه ميليون و نهصد و نود و نه هزار و نهصد و نود و نه"},
        {5'000'000'000'000, "پنج هزار ميليارد"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDzUtil::NumberToPersianWords(c.value), c.words) << c.value;
}

// 2.5 gives two and 3.5 gives four, so a tie goes to the even neighbour, while 2.51 is past the
// tie and rises to three.
TEST(NumberToPersianWords, FloatingValuesRoundHalfToEven)
{
    EXPECT_EQ(TDzUtil::NumberToPersianWords(2.5), "دو");
    EXPECT_EQ(TDzUtil::NumberToPersianWords(3.5), "چهار");
    EXPECT_EQ(TDzUtil::NumberToPersianWords(2.51), "سه");
    EXPECT_EQ(TDzUtil::NumberToPersianWords(-0.4), "صفر");
}

TEST(NumberToPersianWords, LongDigitTexts)
{
    struct Case {
        const char* digits;
        const char* words;
    };
    // 25000000000000000000 is larger than the biggest int64, about 9.2e18, so only the string form
    // can spell it, as billions of billions.
    const Case cases[] = {
        {"123", "يكصد و بيست و سه"},
        {"300000000", "سيصد ميليون"},
        // Nine zeros after the billions add no "and zero".
        {"1000000000000", "يك هزار ميليارد"},
        {"300000000000000", "سيصد هزار ميليارد"},
        {"25000000000000000000", "بيست و پنج ميليارد ميليارد"},
        {"1000000000005", "يك هزار ميليارد و پنج"},
        {"1300000300000", "يك هزار و سيصد ميليارد و سيصد هزار"},
        // Leading zeros neither lengthen the number nor name an empty billion.
        {"0000000000000005", "پنج"},
        {"0000000000000000", "صفر"},
        {"-123", "صفر"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDzUtil::NumberToPersianWords(std::string_view(c.digits)), c.words) << c.digits;
    // Only a minus sign is tolerated: "-123" gives zero, but "12a" and the empty string throw.
    EXPECT_THROW(TDzUtil::NumberToPersianWords(std::string_view("12a")), UserError);
    EXPECT_THROW(TDzUtil::NumberToPersianWords(std::string_view("")), UserError);
}

TEST(NumberToEnglishWords, ShortScale)
{
    struct Case {
        const char* digits;
        const char* words;
    };
    // English uses the short scale, so 10^12 is a trillion, and tens and units are joined by a
    // hyphen.
    const Case cases[] = {
        {"0", "zero"},
        {"-3", "zero"},
        {"5", "five"},
        {"120", "one hundred twenty"},
        {"999", "nine hundred ninety-nine"},
        {"1000", "one thousand"},
        {"1000005", "one million five"},
        {"1000000000000", "one trillion"},
        {"000042", "forty-two"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDzUtil::NumberToEnglishWords(std::string_view(c.digits)), c.words) << c.digits;
    EXPECT_EQ(TDzUtil::NumberToEnglishWords(3.5), "four");
    EXPECT_EQ(TDzUtil::NumberToEnglishWords(int64_t{1'000'005}), "one million five");
}

} // namespace
} // namespace qelvan
