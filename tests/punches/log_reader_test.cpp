/*
 * Tests ReadLog on each terminal log layout, checking which lines become punches and which are
 * refused with a line number and a reason. Fixture files are read whole and parsed with a fixed
 * pair of marker cards. Each resulting Punch is flattened to its card, Jalali date text, HH:MM
 * text and stored kind, so a test can compare it against a literal table. Inline cases build lines
 * for each layout to cover bad years, one-digit hours, line ends, byte order marks, card text and
 * short lines. Separate tests cover device-type lookup, card normalising, reason escaping and the
 * Gregorian timestamp parser.
 */
#include "punches/log_reader.h"

#include "calendar/jalali_day_number.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qelvan::punches {
namespace {

// Reads a fixture in binary mode so that CR and CRLF line ends and any byte order mark reach
// ReadLog unchanged; a missing file fails the test through EXPECT_TRUE but still returns an empty
// string.
std::string ReadData(const std::string& name)
{
    std::ifstream in(std::string(QELVAN_TEST_DATA) + "/punches/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The marker cards passed to every read unless a case sets its own; punches following them come
// out with mode 1 or 2 in the expectations below.
const MarkerCards kMarkers{"99999998", "99999999"};

// mode holds StoredKind of the punch kind: in the expectations 0 is an ordinary punch, 1 follows
// the leave marker and 2 follows the mission marker.
struct Row {
    std::string card, date, time;
    int mode;
};

// Goes through dateText and timeText, so seconds never take part in the row comparison; they are
// checked separately through Punch::second.
std::vector<Row> RowsOf(const LogReadResult& r)
{
    std::vector<Row> rows;
    for (const Punch& p : r.rows)
        rows.push_back({p.card, p.dateText(), p.timeText(), StoredKind(p.kind)});
    return rows;
}

// The size check is an ASSERT, which only leaves this helper; callers that must stop on a size
// mismatch wrap it in ASSERT_NO_FATAL_FAILURE, while the others go on to their refused-line
// checks.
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
    // Each known device type maps to one layout; an unknown or empty type gives None.
    EXPECT_EQ(LayoutForDeviceType("TB1"), LogLayout::A);
    EXPECT_EQ(LayoutForDeviceType("Lotus"), LogLayout::B);
    EXPECT_EQ(LayoutForDeviceType("610-611"), LogLayout::C);
    EXPECT_EQ(LayoutForDeviceType("T20Face"), LogLayout::D);
    EXPECT_EQ(LayoutForDeviceType("T40Face"), LogLayout::E);
    EXPECT_EQ(LayoutForDeviceType("DF05"), LogLayout::None);
    EXPECT_EQ(LayoutForDeviceType(""), LogLayout::None);
    // With LogLayout::None nothing is read, even a line that layout E would accept.
    EXPECT_TRUE(ReadLog("123\t2023-05-07 08:04:11\t", LogLayout::None, kMarkers).rows.empty());
    // Cards are brought to eight digits: a short card is left-padded with zeros, and of a longer
    // one only the last eight digits are kept, so "1234567890" gives "34567890".
    EXPECT_EQ(NormaliseCard("123"), "00000123");
    EXPECT_EQ(NormaliseCard("1234567890"), "34567890");
}

std::vector<int> RefusedLines(const LogReadResult& r)
{
    std::vector<int> lines;
    for (const RefusedLine& refused : r.refused) {
        EXPECT_FALSE(refused.reason.empty()) << "line " << refused.line;
        lines.push_back(refused.line);
    }
    return lines;
}

TEST(LogReader, LayoutARefusesALineItCannotReadAndReadsOn)
{
    const LogReadResult r = ReadLog(ReadData("layout_a.txt"), LogLayout::A, kMarkers);
    ASSERT_NO_FATAL_FAILURE(ExpectRows(r,
        {{"00000123", "1402/02/17", "08:04", 0},
            {"00000123", "1402/02/17", "10:00", 1}, // after the leave marker card
            {"00000123", "1402/02/17", "11:30", 0}, {"00000124", "1402/02/17", "16:00", 0}}));
    EXPECT_EQ(RefusedLines(r), std::vector<int>{6});
    EXPECT_EQ(r.rows.back().line, 7);
}

TEST(LogReader, LayoutBKeepsNamesWithNoAndReadsBothCalendars)
{
    const LogReadResult r = ReadLog(ReadData("layout_b.txt"), LogLayout::B, kMarkers);
    ASSERT_NO_FATAL_FAILURE(ExpectRows(r,
        {{"00000123", "1402/02/17", "08:04", 0},
            {"00000123", "1402/02/17", "16:30", 0}, // a Jalali timestamp; the name holds "No"
            {"00000124", "1402/02/17", "07:55", 0}, // a two-digit year
            {"00000125", "1402/02/17", "08:10", 0}, // NUL removed from the card
            {"00000127", "1402/02/17", "14:00", 2}, // after the mission marker card
            {"00000128", "1402/02/17", "09:15", 0}})); // DaiGong: the time one place later
    // The rule keeps the date and the time cut out, without seconds.
    EXPECT_NEAR(r.rows[1].dateTime() - r.rows[0].dateTime(), (16 * 60 + 30 - (8 * 60 + 4)) / 1440.0, 1e-9);
    // The header, the comment and the DaiGong note are not punches; card zero,
    // a missing record number and a garbled timestamp are.
    EXPECT_EQ(RefusedLines(r), (std::vector<int>{7, 8, 9}));
}

// Every layout gives the same punch at 08:04; only A and C keep its seconds.
TEST(LogReader, TheDayMinuteAndSecondsOfAPunch)
{
    struct Case {
        const char* file;
        LogLayout layout;
        // The seconds each layout is expected to keep: 11 where the log's seconds survive, 0 where
        // they are dropped.
        int second;
    };
    // Layout D is left out of this table; its first punch is checked in its own test.
    const Case cases[] = {{"layout_a.txt", LogLayout::A, 11}, {"layout_b.txt", LogLayout::B, 0},
        {"layout_c.txt", LogLayout::C, 11}, {"layout_e.txt", LogLayout::E, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const LogReadResult r = ReadLog(ReadData(c.file), c.layout, kMarkers);
        ASSERT_FALSE(r.rows.empty());
        const Punch& p = r.rows.front();
        // Every layout must yield the encoded Jalali day of 1402/02/17 and minute 484 for the same
        // punch.
        EXPECT_EQ(p.day, *EncodeJalaliDay(1402, 2, 17));
        EXPECT_EQ(p.minute, 8 * 60 + 4);
        EXPECT_EQ(p.second, c.second);
        EXPECT_EQ(p.kind, PunchKind::Punch);
        // dateTime is the day value plus the time of day as a fraction of 86400 seconds: for
        // layout A that fraction is 29051/86400, about 0.33624.
        EXPECT_NEAR(p.dateTime(), 45053.0 + (8 * 3600 + 4 * 60 + c.second) / 86400.0, 1e-9);
    }
}

TEST(LogReader, LayoutCRefusesALineItCannotReadAndReadsOn)
{
    const LogReadResult r = ReadLog(ReadData("layout_c.txt"), LogLayout::C, kMarkers);
    ExpectRows(r,
        {{"00000123", "1402/02/17", "08:04", 0}, {"00000123", "1402/02/17", "10:00", 1},
            {"00000124", "1402/02/17", "16:00", 0}});
    EXPECT_EQ(RefusedLines(r), std::vector<int>{5});
}

TEST(LogReader, LayoutDNeedsSuccessAndATrailingComma)
{
    const LogReadResult r = ReadLog(ReadData("layout_d.txt"), LogLayout::D, kMarkers);
    // Only the lines with a Success result followed by a trailing comma and a valid month are
    // read.
    ExpectRows(r, {{"00000123", "1402/02/17", "08:04", 0}, {"00000127", "1402/02/17", "14:00", 2}});
    // Failed, no comma after the result, a month 13.
    EXPECT_EQ(RefusedLines(r), (std::vector<int>{3, 4, 5}));
}

TEST(LogReader, LayoutERefusesAWrongJalaliDateAndReadsOn)
{
    const LogReadResult r = ReadLog(ReadData("layout_e.txt"), LogLayout::E, kMarkers);
    // The reader keeps a midnight punch as 00:00 of its own day, 1402/02/18; the move to 23:59 of
    // the day before happens only when the punch is stored.
    ExpectRows(r,
        {{"00000123", "1402/02/17", "08:04", 0}, {"00000124", "1402/02/17", "08:00", 0},
            {"00000123", "1402/02/18", "00:00", 0}, {"00000123", "1402/02/17", "10:00", 1},
            {"00000126", "1402/02/17", "09:00", 0}});
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].line, 7);
    // Only the opening text of the reason is fixed, so the rest of the message may carry the
    // escaped text of the line.
    EXPECT_TRUE(r.refused[0].reason.starts_with("تاريخ اشتباه است")) << r.refused[0].reason;
}

// Lines of each layout around one that is wrong: what is read, and which
// lines are refused. The punch after a refused line is still read.
TEST(LogReader, BadLinesAreRefusedAndTheOthersRead)
{
    const std::string headA = "No\tTMNo\tEnNo\tName\tGMNo\tMode\tDateTime\n";
    const std::string headC = "No\tMchn\tEnNo\tName\tA\tB\tC\tD\tDateTime\n";
    const std::string headD = "No,Dev,Card,Name,Dept,Date,Time,Type,Mode,Result,\n";
    // Each lambda builds one data line with the card and timestamp in that layout's columns; D
    // takes the date and time as separate comma fields and ends with ",Success,".
    auto lineA = [](const std::string& card, const std::string& stamp) {
        return "1\t1\t" + card + "\tx\t1\t0\t" + stamp + "\n";
    };
    auto lineB = [](const std::string& card, const std::string& stamp) {
        return "1\t1\t" + card + "\tx\t0\t0\t1\t0\t0\t" + stamp + "\n";
    };
    auto lineC = [](const std::string& card, const std::string& stamp) {
        return "1\t1\t" + card + "\tx\t1\t1\t1\t1\t" + stamp + "\n";
    };
    auto lineD = [](const std::string& card, const std::string& date, const std::string& time) {
        return "1,1," + card + ",x,1," + date + "," + time + ",1,1,Success,\n";
    };
    auto lineE
        = [](const std::string& card, const std::string& stamp) { return card + "\t" + stamp + "\t1\n"; };
    // eOk is a good E line placed after a bad one, and ok is the row it gives; such a case passes
    // only if the bad line is refused and the next line is still read.
    const std::string eOk = lineE("200", "2023-05-07 09:00:00");
    const Row ok{"00000200", "1402/02/17", "09:00", 0};

    struct Case {
        const char* name;
        LogLayout layout;
        std::string content;
        std::vector<Row> rows;
        std::vector<int> refused;
        // Defaults to kMarkers; the unset-marker cases replace it with MarkerCards{} or with two
        // empty texts.
        MarkerCards markers = kMarkers;
    };
    // A Jalali timestamp is refused by A, C and D but accepted by E. Card 0 with no markers is
    // kept as "00000000" in E but refused in B.
    const Case cases[] = {
        // Years no terminal writes: refused, not stored as some year 0302 or 0782.
        {"A year 0302", LogLayout::A,
            headA + lineA("123", "0302/05/07  08:00:00") + lineA("200", "2023/05/07  09:00:00"), {ok}, {2}},
        {"E year 0302", LogLayout::E, lineE("123", "0302-05-07 08:00:00") + eOk, {ok}, {1}},
        {"A Jalali date", LogLayout::A,
            headA + lineA("123", "1403/12/30  08:00:00") + lineA("200", "2023/05/07  09:00:00"), {ok}, {2}},
        {"C Jalali date", LogLayout::C,
            headC + lineC("123", "1403-12-30 08:00:00") + lineC("200", "2023-05-07 09:00:00"), {ok}, {2}},
        {"D Jalali date", LogLayout::D,
            headD + lineD("123", "1403-12-30", "08:00:00") + lineD("200", "2023-05-07", "09:00:00"), {ok},
            {2}},
        {"E year 2101", LogLayout::E, lineE("123", "2101-01-01 08:00:00") + eOk, {ok}, {1}},
        {"E Jalali 30 Esfand of a leap year", LogLayout::E, lineE("123", "1403-12-30 08:00:00"),
            {{"00000123", "1403/12/30", "08:00", 0}}, {}},
        // A one-digit hour and trailing blanks give HH:MM.
        {"A one-digit hour", LogLayout::A, headA + lineA("123", "2023/05/07 8:04:11  "),
            {{"00000123", "1402/02/17", "08:04", 0}}, {}},
        {"B one-digit hour", LogLayout::B, lineB("123", "2023-05-07 8:04:11"),
            {{"00000123", "1402/02/17", "08:04", 0}}, {}},
        {"C trailing tab", LogLayout::C, headC + lineC("123", "2023-05-07 8:04\t"),
            {{"00000123", "1402/02/17", "08:04", 0}}, {}},
        {"D one-digit hour", LogLayout::D, headD + lineD("123", "2023-05-07", "8:04:11"),
            {{"00000123", "1402/02/17", "08:04", 0}}, {}},
        {"E one-digit hour, trailing blank", LogLayout::E, "123\t2023-05-07 8:04 \t\n",
            {{"00000123", "1402/02/17", "08:04", 0}}, {}},
        {"E minutes of one digit", LogLayout::E, lineE("123", "2023-05-07 08:4") + eOk, {ok}, {1}},
        // Line ends and a byte order mark.
        {"E CR only", LogLayout::E,
            "123\t2023-05-07 08:00:00\t1\r124\t2023-05-07 08:01:00\t1\r125\t2023-05-07 08:02:00\t1\r",
            {{"00000123", "1402/02/17", "08:00", 0}, {"00000124", "1402/02/17", "08:01", 0},
                {"00000125", "1402/02/17", "08:02", 0}},
            {}},
        {"C mixed line ends", LogLayout::C,
            headC
                + "1\t1\t123\tx\t1\t1\t1\t1\t2023-05-07 08:00:00\r\n"
                  "1\t1\t124\tx\t1\t1\t1\t1\t2023-05-07 08:01:00\r"
                  "1\t1\t125\tx\t1\t1\t1\t1\tbad\r\n"
                + lineC("126", "2023-05-07 08:03:00"),
            {{"00000123", "1402/02/17", "08:00", 0}, {"00000124", "1402/02/17", "08:01", 0},
                {"00000126", "1402/02/17", "08:03", 0}},
            {4}},
        {"E byte order mark", LogLayout::E, "\xEF\xBB\xBF" + lineE("123", "2023-05-07 08:00:00"),
            {{"00000123", "1402/02/17", "08:00", 0}}, {}},
        {"B byte order mark", LogLayout::B, "\xEF\xBB\xBF" + lineB("123", "2023-05-07 08:00:00"),
            {{"00000123", "1402/02/17", "08:00", 0}}, {}},
        // Cards: digits only.
        {"E NUL in card", LogLayout::E,
            lineE(std::string("12\0"
                              "3",
                      4),
                "2023-05-07 08:00:00")
                + eOk,
            {ok}, {1}},
        {"A NUL in card", LogLayout::A,
            headA
                + lineA(std::string("12\0"
                                    "3",
                            4),
                    "2023/05/07  08:00:00")
                + lineA("200", "2023/05/07  09:00:00"),
            {ok}, {2}},
        {"C letters in card", LogLayout::C,
            headC + lineC("12a3", "2023-05-07 08:00:00") + lineC("200", "2023-05-07 09:00:00"), {ok}, {2}},
        {"E card with blanks around", LogLayout::E, lineE(" 123 ", "2023-05-07 08:00:00"),
            {{"00000123", "1402/02/17", "08:00", 0}}, {}},
        // Unset marker cards mark nothing: the next employee's punch stays a punch.
        {"E empty card, no markers", LogLayout::E, lineE("", "2023-05-07 08:00:00") + eOk, {ok}, {1},
            MarkerCards{}},
        {"E card 0, no markers", LogLayout::E, lineE("0", "2023-05-07 08:00:00") + eOk,
            {{"00000000", "1402/02/17", "08:00", 0}, ok}, {}, MarkerCards{}},
        {"A empty card, markers of empty text", LogLayout::A,
            headA + lineA("", "2023/05/07  08:00:00") + lineA("200", "2023/05/07  09:00:00"), {ok}, {2},
            MarkerCards{"", ""}},
        {"B card 0, no markers", LogLayout::B,
            lineB("0", "2023-05-07 08:00:00") + lineB("200", "2023-05-07 09:00:00"), {ok}, {1},
            MarkerCards{}},
        // Lines too short for the layout.
        {"E no tab after the timestamp", LogLayout::E, "123\t2023-05-07 08:00:00\n" + eOk, {ok}, {1}},
        {"A missing columns", LogLayout::A, headA + "1\t1\n" + lineA("200", "2023/05/07  09:00:00"), {ok},
            {2}},
        // Blank lines are nothing to refuse.
        {"E blank lines", LogLayout::E, "\n \t \r\n" + eOk + "\n\n", {ok}, {}},
    };
    // Rows and refused lines are checked separately, so a row mismatch still reports which lines
    // were refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogReadResult r = ReadLog(c.content, c.layout, c.markers);
        ExpectRows(r, c.rows);
        EXPECT_EQ(RefusedLines(r), c.refused);
    }
}

TEST(LogReader, ReasonsNameTheProblemAndEscapeTheFileText)
{
    // The four data lines hold a card with terminal escape bytes, a timestamp with escape bytes, a
    // year 0302 and a Jalali date; each must be refused with its text quoted.
    const LogReadResult r = ReadLog("header\n"
                                    "1\t1\t1\x1b]0;x\x07\tx\t1\t0\t2023/05/07  08:00:00\n"
                                    "1\t1\t124\tx\t1\t0\t2023/05/07 \x1b[2J\x07\n"
                                    "1\t1\t123\tx\t1\t0\t0302/05/07  08:00:00\n"
                                    "1\t1\t123\tx\t1\t0\t1403/12/30  08:00:00\n",
        LogLayout::A, kMarkers);
    // An ASSERT, so that refused[0] to refused[3] below exist.
    ASSERT_EQ(RefusedLines(r), (std::vector<int>{2, 3, 4, 5}));
    // No control byte of the file reaches a message.
    for (const RefusedLine& refused : r.refused)
        for (unsigned char ch : refused.reason)
            EXPECT_TRUE(ch >= 0x20 && ch != 0x7F) << refused.line << ": " << refused.reason;
    // Control bytes are written as \x followed by two uppercase hex digits, while the printable
    // bytes around them stay as they are.
    EXPECT_NE(r.refused[0].reason.find("1\\x1B]0;x\\x07"), std::string::npos) << r.refused[0].reason;
    EXPECT_NE(r.refused[1].reason.find("\\x1B[2J\\x07"), std::string::npos) << r.refused[1].reason;
    EXPECT_NE(r.refused[2].reason.find("0302"), std::string::npos) << r.refused[2].reason;
    EXPECT_NE(r.refused[3].reason.find("1403"), std::string::npos) << r.refused[3].reason;
    // A long text is cut to its first 40 characters, followed by "...".
    EXPECT_EQ(EscapeForMessage(std::string(100, '7')), std::string(40, '7') + "...");
}

TEST(LogReader, Timestamps)
{
    double v = 0;
    // Accepted: slashes in the date, one- or two-digit month, day and hour, optional seconds and
    // surrounding blanks. Rejected below: dashes, an impossible date, a two-digit year, no time,
    // hour 25, years such as 0302 or 1403, and trailing text.
    EXPECT_TRUE(ParseGregorianTimestamp("2023/05/07 08:04", v));
    EXPECT_TRUE(ParseGregorianTimestamp(" 2023/5/7  8:04:59 ", v));
    for (const char* bad : {"2023-05-07 08:04", "2023/02/30 08:00", "23/05/07 08:00", "2023/05/07",
             "2023/05/07 25:00", "0302/05/07 08:00", "1403/12/30 08:00", "2023/05/07 08:04 x"})
        EXPECT_FALSE(ParseGregorianTimestamp(bad, v)) << bad;
}

} // namespace
} // namespace qelvan::punches
