#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelvan {

// An exact amount of money in ten-thousandths of the currency unit, the
// scale of the databases' money columns. Products and shares round half away
// from zero to that scale; nothing passes through a double.
class Money {
public:
    static constexpr int64_t kScale = 10'000;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromWhole(int64_t whole) { return Money(whole * kScale); }
    // "1,234,567.5", "-12", "۱۲٬۳۴۵" (Persian or Arabic-Indic digits, either
    // thousands separator, "." or "٫" before at most four decimals). Empty on
    // anything else, or on an amount beyond the range.
    static std::optional<Money> parse(std::string_view text);

    constexpr int64_t units() const { return units_; }
    // The whole part, rounded half away from zero.
    int64_t rounded() const;

    // With thousands separators and `decimals` (0 to 4) places, rounded half
    // away from zero: format(0) of 1234567.5 is "1,234,568".
    std::string format(int decimals = 0) const;

    // amount × numerator / denominator, rounded half away from zero: a daily
    // amount times days, an hourly amount times minutes / 60.
    Money scaled(int64_t numerator, int64_t denominator) const;
    // The share of this amount at a percentage given as ten-thousandths of a
    // percent unit (7 percent is Money::fromWhole(7)), rounded half away from zero.
    Money percent(Money percentage) const;

    friend constexpr Money operator+(Money a, Money b) { return Money(a.units_ + b.units_); }
    friend constexpr Money operator-(Money a, Money b) { return Money(a.units_ - b.units_); }
    friend constexpr Money operator-(Money a) { return Money(-a.units_); }
    Money& operator+=(Money other)
    {
        units_ += other.units_;
        return *this;
    }
    Money& operator-=(Money other)
    {
        units_ -= other.units_;
        return *this;
    }
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    explicit constexpr Money(int64_t units)
        : units_(units)
    {
    }

    int64_t units_ = 0;
};

} // namespace qelvan
