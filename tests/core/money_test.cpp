#include "core/money.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qelvan {
namespace {

TEST(Money, ParsesWhatClerksType)
{
    struct Case {
        const char* text;
        int64_t units;
    };
    const Case cases[] = {
        {"0", 0},
        {"1,234,567", 12'345'670'000},
        {"1234567.5", 12'345'675'000},
        {"-12", -120'000},
        {" 7.0625 ", 70'625},
        {"\xDB\xB1\xDB\xB2\xD9\xAC\xDB\xB3\xDB\xB4\xDB\xB5", 123'450'000}, // ۱۲٬۳۴۵
        {"\xD9\xA1\xD9\xAB\xD9\xA5", 15'000}, // ١٫٥
        {".5", 5'000},
    };
    for (const Case& c : cases) {
        const auto m = Money::parse(c.text);
        ASSERT_TRUE(m) << c.text;
        EXPECT_EQ(m->units(), c.units) << c.text;
    }
    for (const char* bad :
        {"", "-", "1.23456", "12a", "1,,000", ",100", "100,", "1.", "1.2.3", "--1", "123456789012345"})
        EXPECT_FALSE(Money::parse(bad)) << bad;
}

TEST(Money, FormatsWithSeparatorsAndRoundsHalfAwayFromZero)
{
    EXPECT_EQ(Money::fromWhole(0).format(), "0");
    EXPECT_EQ(Money::fromWhole(999).format(), "999");
    EXPECT_EQ(Money::fromWhole(1000).format(), "1,000");
    EXPECT_EQ(Money::fromWhole(-1234567).format(), "-1,234,567");
    EXPECT_EQ(Money::parse("1234567.5")->format(), "1,234,568");
    EXPECT_EQ(Money::parse("-1234567.5")->format(), "-1,234,568");
    EXPECT_EQ(Money::parse("2.4999")->format(), "2");
    EXPECT_EQ(Money::parse("1234.5678")->format(2), "1,234.57");
    EXPECT_EQ(Money::parse("-0.005")->format(2), "-0.01");
    EXPECT_EQ(Money::parse("0.0001")->format(4), "0.0001");
    EXPECT_EQ(Money::parse("2.5")->rounded(), 3);
    EXPECT_EQ(Money::parse("-2.5")->rounded(), -3);
}

TEST(Money, ProductsAndSharesStayExact)
{
    // A daily item for the days worked; an hourly item for the minutes worked.
    EXPECT_EQ(Money::fromWhole(100'000).scaled(22, 1), Money::fromWhole(2'200'000));
    EXPECT_EQ(Money::fromWhole(50'000).scaled(9'630, 60), Money::fromWhole(8'025'000));
    // Seven percent, and a share that needs rounding both ways.
    EXPECT_EQ(Money::fromWhole(1'234'567).percent(Money::fromWhole(7)), *Money::parse("86419.69"));
    EXPECT_EQ(Money::fromUnits(5).percent(Money::fromWhole(50)), Money::fromUnits(3));
    EXPECT_EQ(Money::fromUnits(-5).percent(Money::fromWhole(50)), Money::fromUnits(-3));
    EXPECT_EQ(Money::fromUnits(1).scaled(1, 3), Money::fromUnits(0));
    EXPECT_EQ(Money::fromUnits(2).scaled(1, 3), Money::fromUnits(1));
    EXPECT_EQ(Money::fromUnits(10).scaled(-1, 4), Money::fromUnits(-3));
    // A product far beyond 64 bits on the way still divides back exactly.
    EXPECT_EQ(
        Money::fromWhole(900'000'000'000).scaled(1'000'000, 1'000'000), Money::fromWhole(900'000'000'000));
    EXPECT_THROW(Money::fromWhole(900'000'000'000).scaled(1'000'000, 1), std::overflow_error);
    EXPECT_THROW(Money::fromWhole(1).scaled(1, 0), std::domain_error);
    EXPECT_EQ(Money::fromWhole(3) + Money::fromWhole(4) - Money::fromWhole(10), Money::fromWhole(-3));
}

} // namespace
} // namespace qelvan
