// The reader program, the maker's library and plug-ins, each with a fake
// built by the tests in QELVAN_FAKES.

#include "terminals/download.h"
#include "terminals/drivers.h"
#include "terminals/eacm_driver.h"
#include "terminals/reader_program_driver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qelvan::terminals {
namespace {

// Same marker cards as the other driver tests: 99999998 for a leave and 99999999 for a mission.
punches::MarkerCards Markers()
{
    punches::MarkerCards m;
    m.leave = "99999998";
    m.mission = "99999999";
    return m;
}

TerminalAddress Address(const char* ip, uint32_t password, int machine = 1)
{
    TerminalAddress a;
    a.ip = ip;
    a.port = 5005;
    a.password = password;
    a.machine = machine;
    return a;
}

// The fake reader program, copied into a folder of the test's own.
class ReaderProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The driver looks for the program in the folder it is given, so the fake is copied into a
        // fresh folder. The owner's execute bit is set so the copy can run.
        ASSERT_TRUE(QFile::copy(QELVAN_FAKES "/" + ReaderProgramDriver::programFileName(),
            dir_.filePath(ReaderProgramDriver::programFileName())));
        QFile::setPermissions(dir_.filePath(ReaderProgramDriver::programFileName()),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir dir_;
};

TEST_F(ReaderProgramTest, DownloadsNewAndAllWithTheRunningMode)
{
    auto d = CreateDriver(DriverKind::ReaderProgram, {dir_.path()});
    // open already runs the program: password 0 makes it answer "0" and the open fails.
    ASSERT_TRUE(d->open(Address("10.0.0.1", 5)).ok);
    // New punches give three log lines. The leave marker is folded into 12:01, leaving two rows.
    DownloadResult r = DownloadPunches(*d, false, {}, Markers());
    ASSERT_TRUE(r.complete) << r.error.toStdString();
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[1].timeText(), "12:01");
    EXPECT_EQ(r.rows[1].kind, punches::PunchKind::Leave);
    // The driver reads Log.txt and leaves none behind in the program's folder.
    EXPECT_FALSE(QFile::exists(dir_.filePath("Log.txt")));
    // A full read adds the 6 May punch, so three rows.
    r = DownloadPunches(*d, true, {}, Markers());
    EXPECT_EQ(r.rows.size(), 3u);
    EXPECT_FALSE(d->open(Address("10.0.0.1", 0)).ok); // the program says "0"
}

TEST_F(ReaderProgramTest, MissingProgramAndAProgramThatHangs)
{
    QTemporaryDir empty;
    auto missing = CreateDriver(DriverKind::ReaderProgram, {empty.path()});
    const DriverStatus status = missing->open(Address("10.0.0.1", 5));
    EXPECT_FALSE(status.ok);
    // The reason ends with the program's file name, so the user sees which file is missing.
    EXPECT_EQ(status.reason, "فـــايل زير يافت نشـد\r\n" + ReaderProgramDriver::programFileName());

    auto hangs = CreateDriver(DriverKind::ReaderProgram, {dir_.path()});
    DriverOptions options;
    options.programTimeout = std::chrono::milliseconds(500);
    hangs->setOptions(options);
    // Machine 9 makes the fake sleep for an hour, so only the 500 ms program timeout ends the
    // open.
    const DriverStatus late = hangs->open(Address("10.0.0.1", 5, 9));
    EXPECT_FALSE(late.ok);
    EXPECT_TRUE(late.reason.contains("در زمان مقرر")) << late.reason.toStdString();
}

TEST(EacmDriverTest, RecordFileAndItsTimeout)
{
    // The folder holds the fake library; its InitConnect and AuthComm decide the two opens below.
    auto d = CreateDriver(DriverKind::EACMCDLL, {QELVAN_FAKES});
    EXPECT_FALSE(d->open(Address("10.0.0.1", 1235)).ok); // wrong password
    ASSERT_TRUE(d->open(Address("10.0.0.1", 1234)).ok);
    // The record file has two punches for 123 around a mission marker and a broken line. The
    // marker is folded into 09:10, the broken line is skipped, and the card is padded.
    const DownloadResult r = DownloadPunches(*d, false, "2023-01-01 00:00:00", Markers());
    ASSERT_TRUE(r.complete) << r.error.toStdString();
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].card, "00000123");
    EXPECT_EQ(r.rows[0].timeText(), "08:04");
    EXPECT_EQ(r.rows[1].kind, punches::PunchKind::Mission);
    d->close();

    // The library says it wrote the file and never does: a timeout, not a hang.
    DriverOptions options;
    options.programTimeout = std::chrono::milliseconds(400);
    d->setOptions(options);
    ASSERT_TRUE(d->open(Address("10.0.0.9", 1234)).ok);
    const DownloadResult late = DownloadPunches(*d, true, {}, Markers());
    EXPECT_FALSE(late.complete);
    EXPECT_TRUE(late.error.contains("در زمان مقرر")) << late.error.toStdString();
}

TEST(PluginDriverTest, LoadsTheFamilyLibraryOrNamesTheFileItLookedFor)
{
    QTemporaryDir empty;
    // No SBXPC library exists in the empty folder, so open names the file it looked for.
    auto absent = CreateDriver(DriverKind::SBXPC, {empty.path()});
    const DriverStatus status = absent->open(Address("10.0.0.1", 42));
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.reason, QString(kDriverNotAvailable).arg(PluginFileName(DriverKind::SBXPC)));

    // The test plug-in is built as the FK524PXN family's library.
    auto d = CreateDriver(DriverKind::FK524PXN, {QELVAN_FAKES});
    // The plug-in's own error text comes back as the reason unchanged.
    EXPECT_EQ(d->open(Address("10.0.0.1", 41)).reason, "wrong password");
    ASSERT_TRUE(d->open(Address("10.0.0.1", 42)).ok);
    const DownloadResult r = DownloadPunches(*d, true, {}, Markers());
    ASSERT_TRUE(r.complete);
    ASSERT_EQ(r.rows.size(), 2u);
    // The plug-in's card "501" is padded to eight digits like any other terminal's card.
    EXPECT_EQ(r.rows[1].card, "00000501");
    EXPECT_EQ(r.rows[1].timeText(), "09:15");
    EXPECT_TRUE(d->sendName(7, "نام").ok);
    d->close();
}

} // namespace
} // namespace qelvan::terminals
