// Punch list rows from terminal punches: the append rule, the running mode of
// reader files, the files themselves, and the driver of a model.

#include "terminals/download.h"
#include "terminals/drivers.h"
#include "terminals/native_driver.h"
#include "terminals/reader_files.h"

#include <gtest/gtest.h>

namespace qelvan::terminals {
namespace {

// A punch on 7 May 2023 with zero seconds; the card is kept as given, unpadded.
DriverPunch At(std::string card, int hour, int minute)
{
    return DriverPunch{std::move(card), 2023, 5, 7, hour, minute, 0};
}

// The two marker cards used below: 99999998 marks a leave and 99999999 a mission.
punches::MarkerCards Markers()
{
    punches::MarkerCards m;
    m.leave = "99999998";
    m.mission = "99999999";
    return m;
}

TEST(TerminalPunches, ATerminalPunchAsAPunch)
{
    struct Case {
        DriverPunch given;
        const char* card;
        const char* date;
        const char* time;
        int minute;
        int second;
    };
    // ToPunch pads a short card with zeros to eight digits ("123" becomes "00000123") and keeps
    // the last eight of a longer one ("123456789" becomes "23456789"). dateText is the Solar Hijri
    // date, so 20 March 2024 becomes 1403/01/01. minute counts from midnight: 8:04 gives 8 * 60 +
    // 4 = 484.
    const Case cases[] = {
        {{"123", 2023, 5, 7, 8, 4, 11}, "00000123", "1402/02/17", "08:04", 8 * 60 + 4, 11},
        {{"123456789", 2024, 3, 19, 23, 59, 59}, "23456789", "1402/12/29", "23:59", 23 * 60 + 59, 59},
        {{"7", 2024, 3, 20, 0, 0, 0}, "00000007", "1403/01/01", "00:00", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const punches::Punch p = ToPunch(c.given);
        EXPECT_EQ(p.card, c.card);
        EXPECT_EQ(p.dateText(), c.date);
        EXPECT_EQ(p.timeText(), c.time);
        EXPECT_EQ(p.minute, c.minute);
        EXPECT_EQ(p.second, c.second);
        EXPECT_EQ(p.kind, punches::PunchKind::Punch);
    }
    // dateTime is a day count whose fraction is the seconds of the day over 86400; 08:04:11 adds
    // 29051 / 86400.
    EXPECT_NEAR(ToPunch(cases[0].given).dateTime(), 45053.0 + (8 * 3600 + 4 * 60 + 11) / 86400.0, 1e-9);
}

TEST(TerminalPunches, AppendRuleOfNetworkTerminals)
{
    struct Case {
        const char* name;
        std::vector<DriverPunch> punches;
        std::vector<std::pair<std::string, int>> rows; // card, stored kind
        std::vector<std::string> times;
    };
    // A marker card makes no row of its own. It sets the stored kind of the next punch: 1 after a
    // leave marker and 2 after a mission marker. With two markers in a row, the later one wins. A
    // marker with nothing after it is stored as an ordinary row (kind 0) under its own card.
    const std::vector<Case> cases{
        {"leave marker", {At("1234", 8, 0), At("99999998", 12, 0), At("1234", 12, 1)},
            {{"00001234", 0}, {"00001234", 1}}, {"08:00", "12:01"}},
        {"mission marker", {At("99999999", 9, 0), At("55", 9, 30)}, {{"00000055", 2}}, {"09:30"}},
        {"marker last", {At("1234", 8, 0), At("99999998", 12, 0)}, {{"00001234", 0}, {"99999998", 0}},
            {"08:00", "12:00"}},
        {"two markers", {At("99999998", 8, 0), At("99999999", 8, 1), At("7", 8, 2)}, {{"00000007", 2}},
            {"08:02"}},
    };
    for (const Case& c : cases) {
        // Rows build up across calls, so each case starts from an empty list.
        std::vector<punches::Punch> rows;
        for (const DriverPunch& p : c.punches)
            AppendPunch(rows, ToPunch(p), Markers());
        ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].card, c.rows[i].first) << c.name;
            EXPECT_EQ(punches::StoredKind(rows[i].kind), c.rows[i].second) << c.name;
            EXPECT_EQ(rows[i].timeText(), c.times[i]) << c.name;
        }
    }
}

TEST(TerminalPunches, RunningModeOfReaderFiles)
{
    // The mode lives in the caller's kind, so it carries from one call to the next.
    std::vector<punches::Punch> rows;
    punches::PunchKind kind = punches::PunchKind::Punch;
    for (const DriverPunch& p : {At("1234", 8, 0), At("99999998", 12, 0), At("1234", 12, 1),
             At("1234", 13, 0), At("99999999", 14, 0)})
        AddWithRunningMode(rows, ToPunch(p), kind, Markers());
    // The leave marker turns the 12:01 punch into a Leave. The mode then falls back to Punch for
    // 13:00. The closing mission marker makes no row, unlike AppendPunch's "marker last" case.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].kind, punches::PunchKind::Leave);
    EXPECT_EQ(rows[2].kind, punches::PunchKind::Punch);
    EXPECT_EQ(kind, punches::PunchKind::Mission); // a marker at the end adds no row
}

TEST(TerminalPunches, RecordFileLines)
{
    // Only "date time,card," with the trailing comma is taken. The fourth line shows that slashes,
    // a missing seconds field, a bare \n and text after the comma are still accepted.
    const std::vector<DriverPunch> p = ReadRecordFile("2023-05-07 08:04:11,123,\r\n"
                                                      "2023-05-07 08:05:00,124\r\n" // no comma after the card
                                                      "garbage,125,\r\n"
                                                      "2023/05/07 17:00,126,x\n");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(ToPunch(p[0]).card, "00000123");
    EXPECT_EQ(ToPunch(p[0]).timeText(), "08:04");
    // ReadRecordFile keeps the card as written; the padding is done by ToPunch.
    EXPECT_EQ(p[1].card, "126");
    EXPECT_EQ(p[1].hour, 17);
}

TEST(TerminalPunches, ReaderLogStopsAtAnUnreadableTimestamp)
{
    QString error;
    // The first line is a header. The unreadable stamp on the third line ends the read, so the
    // good fourth line is never taken.
    const std::vector<DriverPunch> p = ReadReaderLog("No\tCard\tA\tB\tC\tTime\r\n"
                                                     "1\t123\tx\tx\tx\t2023/05/07 08:04:11\r\n"
                                                     "2\t124\tx\tx\tx\tnot a time\r\n"
                                                     "3\t125\tx\tx\tx\t2023/05/07 09:00:00\r\n",
        error);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].card, "123");
    EXPECT_EQ(error, "سطر 3 فايل Log.txt خوانده نشد");
}

TEST(TerminalDrivers, ModelMappingAndTheCurrentDriver)
{
    // The choice depends on what the chooser returned before. T19 gives FK524PXN from a fresh
    // chooser, but gives Native once Native has been chosen, and so does an empty model.
    DriverChooser fresh;
    EXPECT_EQ(fresh.choose("T19"), DriverKind::FK524PXN);
    DriverChooser window;
    EXPECT_EQ(window.choose("T40Face"), DriverKind::Native);
    EXPECT_EQ(window.choose("T19"), DriverKind::Native);
    EXPECT_EQ(window.choose(""), DriverKind::Native);
    EXPECT_EQ(window.choose("Lotus"), DriverKind::SBXPC);
    EXPECT_EQ(window.choose("T20Face"), DriverKind::EACMCDLL);
    EXPECT_EQ(window.choose("AI Face"), DriverKind::FP_CLOCK);
    EXPECT_EQ(window.choose("DF05"), DriverKind::ReaderProgram);
    EXPECT_EQ(window.choose("TB1"), DriverKind::FK524PXN);
    // The full model list the choosers pick from has seventeen entries.
    EXPECT_EQ(TerminalModels().size(), 17);
}

TEST(TerminalDrivers, NativeDriverOverASerialLineNeedsAPlugin)
{
    // An empty option list is enough, since the native driver needs no library folder.
    auto d = CreateDriver(DriverKind::Native, {});
    TerminalAddress serial;
    // network = false asks for the COM port, which the native driver refuses before trying to
    // connect.
    serial.network = false;
    serial.comPort = 3;
    serial.port = 4370;
    const DriverStatus status = d->open(serial);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.reason, QString(kSerialNeedsPlugin));
}

} // namespace
} // namespace qelvan::terminals
