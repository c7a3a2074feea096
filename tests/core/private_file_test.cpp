#include "core/child_process.h"
#include "core/pending_files.h"
#include "core/private_file.h"
#include "core/spreadsheet_cell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace qelvan {
namespace {

int ModeOf(const QString& path)
{
    struct stat s { };
    if (::stat(QFile::encodeName(path).constData(), &s) != 0)
        return -1;
    return static_cast<int>(s.st_mode & 0777);
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Files of personal data are the owner's alone however the process's umask
// is set and whatever mode the file they replace had; a writer that does
// not commit leaves the old file and nothing beside it.
TEST(PrivateFiles, AreTheOwnersAloneWhateverTheUmask)
{
    QTemporaryDir dir;
    const mode_t saved = ::umask(0);
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(002), mode_t(077)}) {
        ::umask(mask);
        const QString target = dir.filePath(QString("export-%1.csv").arg(mask));
        {
            PrivateSaveFile file(target);
            ASSERT_TRUE(file.open()) << file.errorString().toStdString();
            ASSERT_EQ(file.write("first"), 5);
            ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
        }
        EXPECT_EQ(ModeOf(target), 0600) << "umask " << mask;
        // An older file readable by everyone is replaced by an owner-only one.
        ::chmod(QFile::encodeName(target).constData(), 0644);
        {
            PrivateSaveFile file(target);
            ASSERT_TRUE(file.open());
            file.write("second");
            ASSERT_TRUE(file.commit());
        }
        EXPECT_EQ(ModeOf(target), 0600) << "umask " << mask;
        EXPECT_EQ(Read(target), "second");
        {
            PrivateSaveFile file(target);
            ASSERT_TRUE(file.open());
            file.write("never committed");
        }
        EXPECT_EQ(Read(target), "second");
    }
    ::umask(saved);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4) << "temporary files left";
    PrivateSaveFile nowhere(dir.filePath("no-such-folder/x.csv"));
    EXPECT_FALSE(nowhere.open());
}

// A process that dies leaves its temporary files noted; the next start
// removes them with SQLite's journals, finishes a rename that was noted as
// due, removes old password files, and leaves a running process's files.
TEST(KilledRuns, TheNextStartCleansUpWhatTheyLeft)
{
    QTemporaryDir dir;
    // The temporary folder of this test alone: the password files of other
    // programs' runs are not this test's to remove.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    // A process id that is no longer running.
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 dead = gone.processId();
    gone.waitForFinished();

    const QString half = dir.filePath(".IODB.sqlite.1234abcd.tmp");
    Write(half, "half a backup");
    Write(half + "-journal", "journal");
    const QString finished = dir.filePath(".IODB.sqlite.5678abcd.tmp");
    const QString database = dir.filePath("IODB.sqlite");
    Write(finished, "restored");
    Write(database, "old");
    const QString running = dir.filePath(".report.csv.9999abcd.tmp");
    Write(running, "still being written");

    const QString notes = PendingNotesFolder();
    ASSERT_TRUE(QDir().mkpath(notes));
    Write(QDir(notes).filePath(QString("%1-a.note").arg(dead)), ("remove\n" + half + "\n").toUtf8());
    Write(QDir(notes).filePath(QString("%1-b.note").arg(dead)),
        ("rename\n" + finished + "\n" + database + "\n").toUtf8());
    const PendingFileNote mine(running); // this process is running
    const QString password = QDir::temp().filePath("qelvan-pgpass-test" + QString::number(dead));
    Write(password, "*:*:*:*:secret\n");

    const CleanUpReport report = CleanUpAfterKilledRuns();
    EXPECT_GE(report.removed, 3);
    EXPECT_EQ(report.finished, 1);
    EXPECT_FALSE(QFile::exists(half));
    EXPECT_FALSE(QFile::exists(half + "-journal"));
    EXPECT_FALSE(QFile::exists(finished));
    EXPECT_EQ(Read(database), "restored");
    EXPECT_EQ(Read(running), "still being written");
    EXPECT_FALSE(QFile::exists(password));
    EXPECT_FALSE(QFile::exists(QDir(notes).filePath(QString("%1-a.note").arg(dead))));
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
}

TEST(SpreadsheetCells, AFormulaIsWrittenAsTextAndReadBackAsItWas)
{
    struct Case {
        QString text;
        QString written;
    };
    const Case cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1+1", "'+1+1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"-2+3", "'-2+3"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {QString::fromUtf8("＝1+1"), QString::fromUtf8("'＝1+1")},
        {"'=1", "''=1"}, // an apostrophe of its own survives the way back
        {"-1500", "-1500"}, // numbers with their sign stay numbers
        {"+3", "+3"},
        {"-12:30", "-12:30"},
        {QString::fromUtf8("-۱۲:۳۰"), QString::fromUtf8("-۱۲:۳۰")},
        {"-", "'-"},
        {"rahim", "rahim"},
        {"", ""},
        {"'", "'"},
        {"a=b", "a=b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpreadsheetCell(c.text), c.written) << c.text.toStdString();
        EXPECT_EQ(ReadSpreadsheetCell(SpreadsheetCell(c.text)), c.text) << c.text.toStdString();
    }
    EXPECT_EQ(TabSeparatedCell("line one\r\nline\ttwo\nthree"), "line one line two three");
    EXPECT_EQ(TabSeparatedCell("=1\n+2"), "'=1 +2");
}

#ifdef Q_OS_LINUX
bool Gone(qint64 pid)
{
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return true;
    // A zombie nobody reaps is gone too.
    QFile stat(QString("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly) && stat.readAll().split(' ').value(2) == "Z";
}

// A tool started by a program that is killed dies with it.
TEST(ChildProcesses, EndWithTheProgramThatStartedThem)
{
    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + "/start_child_helper", {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(program.waitForReadyRead(10000));
    const qint64 child = program.readLine().trimmed().toLongLong();
    ASSERT_GT(child, 0);
    EXPECT_FALSE(Gone(child));
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    program.waitForFinished();
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        QThread::msleep(20);
        gone = Gone(child);
    }
    EXPECT_TRUE(gone);
    if (!gone)
        ::kill(static_cast<pid_t>(child), SIGKILL);
}
#endif

} // namespace
} // namespace qelvan

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
