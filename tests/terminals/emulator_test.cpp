// The native driver against the terminal emulator, over TCP and over UDP.

#include "sim_process.h"
#include "terminals/download.h"
#include "terminals/native_driver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qelvan::terminals {
namespace {

using testing::SimProcess;

// Names the instantiated cases Tcp and Udp from the bool parameter.
std::string TransportName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Udp" : "Tcp";
}

// Runs each test once with the emulator listening on TCP (false) and once with it on UDP (true).
class EmulatorTest : public ::testing::TestWithParam<bool> {
protected:
    // Passing "--udp" makes the emulator refuse TCP, so the driver must fall back to UDP on its
    // own.
    QStringList transport() const { return GetParam() ? QStringList{"--udp"} : QStringList{}; }

    // The short reply timeout keeps failing cases quick. The driver is returned whether or not
    // open succeeded; the outcome goes only to status, when one is given.
    std::unique_ptr<NativeDriver> driver(
        const SimProcess& sim, uint32_t key = 0, DriverStatus* status = nullptr)
    {
        auto d = std::make_unique<NativeDriver>();
        DriverOptions options;
        options.replyTimeout = std::chrono::milliseconds(300);
        d->setOptions(options);
        TerminalAddress a;
        a.ip = "127.0.0.1";
        a.port = sim.port();
        a.password = key;
        const DriverStatus s = d->open(a);
        if (status)
            *status = s;
        return d;
    }

    // Only startRead's result reaches status, so a failed read shows up there and next() simply
    // ends the list.
    std::vector<DriverPunch> readAll(
        TerminalDriver& d, bool all, const std::string& since, DriverStatus& status)
    {
        status = d.startRead(all, since);
        std::vector<DriverPunch> punches;
        while (std::optional<DriverPunch> p = d.next())
            punches.push_back(*p);
        return punches;
    }

    QString punchFile(const QStringList& lines)
    {
        // A counter in the name keeps several files in one test from overwriting each other.
        const QString path = dir_.filePath(QString("punches%1.csv").arg(++files_));
        QFile f(path);
        // A failed open marks the test failed but still returns the path, so the emulator then
        // reports the missing data.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join('\n').toUtf8());
        return path;
    }

private:
    QTemporaryDir dir_;
    int files_ = 0;
};

TEST_P(EmulatorTest, CommKeyIsCheckedAndTheTransportIsChosen)
{
    struct Case {
        QStringList simKey;
        uint32_t key;
        bool opens;
    };
    // Key 0 matches an emulator without a key. A wrong key or a missing key against a keyed
    // emulator must fail with kWrongCommKey, not with a timeout.
    for (const Case& c : {Case{{}, 0, true}, Case{{"--comm-key", "4711"}, 4711, true},
             Case{{"--comm-key", "4711"}, 4712, false}, Case{{"--comm-key", "4711"}, 0, false}}) {
        SimProcess sim(transport() + c.simKey + QStringList{"--punches", "3"});
        DriverStatus status;
        auto d = driver(sim, c.key, &status);
        EXPECT_EQ(status.ok, c.opens) << c.key << " " << status.reason.toStdString();
        if (!c.opens)
            EXPECT_EQ(status.reason, kWrongCommKey);
        else
            EXPECT_EQ(d->overUdp(), GetParam()); // TCP refused: UDP
    }
}

TEST_P(EmulatorTest, AllAndNewPunches)
{
    const QString file
        = punchFile({"1234,2023-05-07 08:00:00", "77,2023-05-07 08:05:30", "1234,2023-05-07 17:01:02"});
    SimProcess sim(transport() + QStringList{"--file", file});
    DriverStatus status;
    auto d = driver(sim, 0, &status);
    ASSERT_TRUE(status.ok) << status.reason.toStdString();
    // With all set, since is ignored and all three punches come back, including the one stamped
    // exactly at since.
    std::vector<DriverPunch> all = readAll(*d, true, "2023-05-07 08:00:00", status);
    ASSERT_TRUE(status.ok);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].card, "77");
    EXPECT_EQ(all[1].second, 30);
    EXPECT_EQ(all[2].hour, 17);
    // New: only those after the last one taken.
    std::vector<DriverPunch> fresh = readAll(*d, false, "2023-05-07 08:05:30", status);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].minute, 1);
    EXPECT_TRUE(readAll(*d, false, "2023-05-07 17:01:02", status).empty());
    // Disabling and re-enabling the terminal must both succeed on an open session.
    EXPECT_TRUE(d->setEnabled(false).ok);
    EXPECT_TRUE(d->setEnabled(true).ok);
}

TEST_P(EmulatorTest, ManyPunchesInChunksWithDroppedRepliesRetried)
{
    // Every third reply is dropped, so the 5000 records come only if the driver resends lost
    // requests without duplicating or skipping chunks.
    SimProcess sim(transport() + QStringList{"--punches", "5000", "--drop-every", "3"});
    DriverStatus status;
    auto d = driver(sim, 0, &status);
    ASSERT_TRUE(status.ok) << status.reason.toStdString();
    const std::vector<DriverPunch> all = readAll(*d, true, {}, status);
    EXPECT_TRUE(status.ok) << status.reason.toStdString();
    ASSERT_EQ(all.size(), 5000u);
    // The emulator's generated cards begin at 1000 and the last of the 5000 is 1999, so a lost or
    // repeated chunk shows up at the ends.
    EXPECT_EQ(all.front().card, "1000");
    EXPECT_EQ(all.back().card, "1999");
}

TEST_P(EmulatorTest, CutConnectionIsReportedWithWhatWasRead)
{
    SimProcess sim(transport() + QStringList{"--punches", "5000", "--cut-after", "2000"});
    DriverStatus status;
    auto d = driver(sim, 0, &status);
    ASSERT_TRUE(status.ok);
    // With no marker cards, no punch is folded into another, so each record read gives one row.
    punches::MarkerCards none;
    const DownloadResult r = DownloadPunches(*d, true, {}, none);
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(r.error.isEmpty());
    // Whole records before the cut are kept (over UDP, the whole chunks).
    EXPECT_GT(r.read, 0);
    EXPECT_LE(r.read, 2000);
    // Rows already read are returned even though complete is false.
    EXPECT_EQ(static_cast<int>(r.rows.size()), r.read);
}

// A terminal gone wrong cannot hold the read open or make it take memory
// the punches it announced do not need.
TEST_P(EmulatorTest, HostileRepliesAreBounded)
{
    struct Case {
        const char* name;
        QStringList options;
        QString reason;
    };
    // Four ways a reply misbehaves: data that never ends, a size near the 32-bit limit, a size
    // only a little above what 300 punches need, and data trickled every 40 ms.
    const Case cases[] = {
        {"endless data", {"--flood"}, kTooMuchData},
        {"four gigabytes announced", {"--announce", "4294967040"},
            QString(kDatasetTooLarge).arg(4294967040u)},
        {"more than the punches need", {"--announce", "12005"}, QString(kDatasetTooLarge).arg(12005)},
        {"drip", {"--drip-ms", "40"}, kReadTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(transport() + QStringList{"--punches", "300"} + c.options);
        DriverStatus status;
        auto d = driver(sim, 0, &status);
        ASSERT_TRUE(status.ok) << status.reason.toStdString();
        // The driver's other options are kept; only the total read time is cut to one second.
        DriverOptions options = d->options();
        options.readTime = std::chrono::milliseconds(1000);
        d->setOptions(options);
        QElapsedTimer clock;
        clock.start();
        const std::vector<DriverPunch> read = readAll(*d, true, {}, status);
        EXPECT_FALSE(status.ok);
        EXPECT_EQ(status.reason, c.reason);
        // Four seconds allows for the one-second read limit plus the open and the emulator's
        // start-up.
        EXPECT_LT(clock.elapsed(), 4000);
        EXPECT_LT(read.size(), 300u); // whole records that arrived in time, if any
    }
}

TEST_P(EmulatorTest, NamesArrive)
{
    SimProcess sim(transport() + QStringList{"--punches", "1"});
    DriverStatus status;
    auto d = driver(sim, 0, &status);
    ASSERT_TRUE(status.ok);
    EXPECT_TRUE(d->sendName(1234, "رضايي مريم").ok);
    EXPECT_TRUE(d->sendName(77, "Smith John").ok);
    // Closing the session first means the emulator has handled both names before its user list is
    // read.
    d->close();
    const QStringList users = sim.users();
    // Older UDP terminals keep eight bytes of a name.
    EXPECT_EQ(users,
        (QStringList{GetParam() ? "user 1234 رضاي" : "user 1234 رضايي مريم",
            GetParam() ? "user 77 Smith Jo" : "user 77 Smith John"}));
}

// A terminal that hears but never answers: TCP is refused, UDP stays silent,
// and the open gives up after its attempts.
TEST(EmulatorSilence, NoAnswerIsAFailureNotAHang)
{
    // "--drop-every" "1" drops every reply, so no request is ever answered.
    SimProcess sim(QStringList{"--udp", "--punches", "1", "--drop-every", "1"});
    NativeDriver d;
    DriverOptions options;
    options.replyTimeout = std::chrono::milliseconds(100);
    // Two attempts of 100 ms each bound how long the open can wait.
    options.attempts = 2;
    d.setOptions(options);
    TerminalAddress a;
    a.ip = "127.0.0.1";
    a.port = sim.port();
    const DriverStatus status = d.open(a);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.reason, kNoReply);
    EXPECT_FALSE(d.isOpen());
}

// Bool() yields false then true, giving the Tcp and Udp runs.
INSTANTIATE_TEST_SUITE_P(Transports, EmulatorTest, ::testing::Bool(), TransportName);

} // namespace
} // namespace qelvan::terminals
