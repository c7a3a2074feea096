#include "punches/log_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qelvan::punches {
namespace {

std::string ReadData(const std::string& name)
{
    std::ifstream in(std::string(QELVAN_TEST_DATA) + "/punches/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const MarkerCards kMarkers{"99999998", "99999999"};

struct Row {
    std::string card, date, time;
    int mode;
};

std::vector<Row> RowsOf(const LogReadResult& r)
{
    std::vector<Row> rows;
    for (const LogPunch& p : r.rows)
        rows.push_back({p.CARDNO, p.IOSDATE, p.IOTIME, p.SETIOMODE});
    return rows;
}

void ExpectRows(const LogReadResult& r, const std::vector<Row>& expected)
{
    const auto rows = RowsOf(r);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].card, expected[i].card);
        EXPECT_EQ(rows[i].date, expected[i].date);
        EXPECT_EQ(rows[i].time, expected[i].time);
        EXPECT_EQ(rows[i].mode, expected[i].mode);
    }
}

TEST(LogReader, LayoutsByDeviceType)
{
    EXPECT_EQ(LayoutForDeviceType("TB1"), LogLayout::A);
    EXPECT_EQ(LayoutForDeviceType("Lotus"), LogLayout::B);
    EXPECT_EQ(LayoutForDeviceType("610-611"), LogLayout::C);
    EXPECT_EQ(LayoutForDeviceType("T20Face"), LogLayout::D);
    EXPECT_EQ(LayoutForDeviceType("T40Face"), LogLayout::E);
    EXPECT_EQ(LayoutForDeviceType("DF05"), LogLayout::None);
    EXPECT_EQ(LayoutForDeviceType(""), LogLayout::None);
    EXPECT_TRUE(ReadLog("123\t2023-05-07 08:04:11\t", LogLayout::None, kMarkers).rows.empty());
    EXPECT_EQ(NormaliseCard("123"), "00000123");
    EXPECT_EQ(NormaliseCard("1234567890"), "34567890");
}

TEST(LogReader, LayoutAStopsAtALineItCannotRead)
{
    const LogReadResult r = ReadLog(ReadData("layout_a.txt"), LogLayout::A, kMarkers);
    ExpectRows(r,
        {{"00000123", "1402/02/17", "08:04", 0},
            {"00000123", "1402/02/17", "10:00", 1}, // after the leave marker card
            {"00000123", "1402/02/17", "11:30", 0}});
    EXPECT_EQ(r.failedLine, 6);
    EXPECT_FALSE(r.failure.empty());
}

TEST(LogReader, LayoutBKeepsNamesWithNoAndReadsBothCalendars)
{
    const LogReadResult r = ReadLog(ReadData("layout_b.txt"), LogLayout::B, kMarkers);
    ExpectRows(r,
        {{"00000123", "1402/02/17", "08:04", 0},
            {"00000123", "1402/02/17", "16:30", 0}, // a Jalali timestamp; the name holds "No"
            {"00000124", "1402/02/17", "07:55", 0}, // a two-digit year
            {"00000125", "1402/02/17", "08:10", 0}, // NUL removed from the card
            {"00000127", "1402/02/17", "14:00", 2}, // after the mission marker card
            {"00000128", "1402/02/17", "09:15", 0}}); // DaiGong: the time one place later
    // The rule keeps the date and the time cut out, without seconds.
    EXPECT_NEAR(r.rows[1].IOMDATE - r.rows[0].IOMDATE, (16 * 60 + 30 - (8 * 60 + 4)) / 1440.0, 1e-9);
    EXPECT_EQ(r.failedLine, 0);
    EXPECT_EQ(r.skippedLines, std::vector<int>{9});
}

TEST(LogReader, LayoutCAndTheRunningMode)
{
    const LogReadResult r = ReadLog(ReadData("layout_c.txt"), LogLayout::C, kMarkers);
    ExpectRows(r, {{"00000123", "1402/02/17", "08:04", 0}, {"00000123", "1402/02/17", "10:00", 1}});
    EXPECT_EQ(r.failedLine, 5);
}

TEST(LogReader, LayoutDNeedsSuccessAndATrailingComma)
{
    const LogReadResult r = ReadLog(ReadData("layout_d.txt"), LogLayout::D, kMarkers);
    ExpectRows(r, {{"00000123", "1402/02/17", "08:04", 0}, {"00000127", "1402/02/17", "14:00", 2}});
    EXPECT_EQ(r.skippedLines, std::vector<int>{5});
}

TEST(LogReader, LayoutEStopsAtAWrongJalaliDate)
{
    const LogReadResult r = ReadLog(ReadData("layout_e.txt"), LogLayout::E, kMarkers);
    ExpectRows(r,
        {{"00000123", "1402/02/17", "08:04", 0}, {"00000124", "1402/02/17", "08:00", 0},
            {"00000123", "1402/02/18", "00:00", 0}, {"00000123", "1402/02/17", "10:00", 1}});
    EXPECT_EQ(r.failedLine, 7);
    EXPECT_EQ(r.failure, "تاريخ اشتباه است");
}

TEST(LogReader, Timestamps)
{
    double v = 0;
    EXPECT_TRUE(ParseGregorianTimestamp("2023/05/07 08:04", v));
    EXPECT_TRUE(ParseGregorianTimestamp(" 2023/5/7  8:04:59 ", v));
    for (const char* bad :
        {"2023-05-07 08:04", "2023/02/30 08:00", "23/05/07 08:00", "2023/05/07", "2023/05/07 25:00"})
        EXPECT_FALSE(ParseGregorianTimestamp(bad, v)) << bad;
}

} // namespace
} // namespace qelvan::punches
