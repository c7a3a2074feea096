#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qelvan {

// Whole numbers in words. A value not above zero is written as zero; a
// floating value is rounded to the nearest integer, ties to even; a text of
// digits may be longer than a 64-bit integer.
class TDzUtil {
public:
    static std::string NumberToPersianWords(int value)
    {
        return NumberToPersianWords(static_cast<int64_t>(value));
    }
    static std::string NumberToPersianWords(int64_t value);
    static std::string NumberToPersianWords(double value);
    // Digits only, with an optional leading sign; throws UserError otherwise.
    static std::string NumberToPersianWords(std::string_view digits);

    static std::string NumberToEnglishWords(int value)
    {
        return NumberToEnglishWords(static_cast<int64_t>(value));
    }
    static std::string NumberToEnglishWords(int64_t value);
    static std::string NumberToEnglishWords(double value);
    static std::string NumberToEnglishWords(std::string_view digits);
};

inline constexpr std::string_view kWrongNumberMessage = "عدد اشتباه است";

} // namespace qelvan
