// Terminal work that touches the database, on each engine: the registry, the
// "new punches" marker through qelvan-cli against the emulator, and live
// monitoring.

#include "cli/cli_runner.h"
#include "sim_process.h"
#include "support/test_database.h"
#include "terminals/download.h"
#include "terminals/live_monitor.h"
#include "terminals/terminal_registry.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qelvan::terminals {
namespace {

using testing::EngineTest;
using testing::runCli;
using testing::SimProcess;

// Prepares sql, binds each entry of values to the next `?` in order, and runs the statement
// without reading any result.
void Exec(db::Database& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = db.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);
}

// Binds like Exec, then returns the first column of the first row as an int; it returns -1 when
// the query yields no row, so a missing row cannot pass for a count of 0.
int Count(db::Database& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = db.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);
    return q.next() ? q.value(0).toInt() : -1;
}

// Inserts a staff row whose code is the card number that punches and name uploads are matched
// against.
void AddPerson(db::Database& db, const QString& code, const QString& first, const QString& last)
{
    Exec(db,
        "insert into IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES) values (?, ?, ?)",
        {code, first, last});
}

// Parameterised per database engine through EngineTest. The helpers drive qelvan-cli against the
// same scratch database the test opens, and write punch files into a temporary folder that lives
// as long as the fixture.
class TerminalDbTest : public EngineTest {
protected:
    // Prepends `--db` with the scratch connection string, so every command reaches the database
    // the test then inspects.
    testing::CliResult cli(QStringList args)
    {
        return runCli(QStringList{"--db", scratch().connectionString()} + args);
    }
    QString punchFile(const QStringList& lines)
    {
        // files_ numbers each file (punches1.csv, punches2.csv, ...), so a second emulator in the
        // same test never reads a file that was rewritten under the first. Lines are joined with
        // '\n' and get no trailing newline.
        const QString path = dir_.filePath(QString("punches%1.csv").arg(++files_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join('\n').toUtf8());
        return path;
    }
    QString addTerminal(int port, const QString& more = {})
    {
        QStringList args{"terminal", "add", "--name", "ورودي", "--type", "T40Face", "--number", "1", "--ip",
            "127.0.0.1", "--port", QString::number(port)};
        if (!more.isEmpty())
            args += more.split(' ');
        const auto added = cli(args);
        EXPECT_EQ(added.status, 0) << added.err.toStdString();
        return added.out.trimmed();
    }

private:
    QTemporaryDir dir_;
    int files_ = 0;
};

// Each case breaks exactly one field of an otherwise valid record. save must throw FieldRefusal
// naming that column with that message; a save that returns instead is recorded as a failure.
TEST_P(TerminalDbTest, RegistryChecksInTheClerksOrder)
{
    db::Database db = scratch().open();
    TerminalService service(db);
    struct Case {
        services::Record record;
        QString column;
        std::string message;
    };
    const services::Record good{{"DEVICENAME", "در"}, {"DEVICETYPE", "T40Face"}, {"DEVICENMBER", 1},
        {"CONNECTIONTYPE", 1}, {"IPADDRESS", "10.0.0.5"}, {"PORTNUMBER", 4370}, {"PASSWORD", 12}};
    // Returns a copy of good with one column replaced, leaving good untouched for the next case.
    auto with = [&](const char* column, QVariant value) {
        services::Record r = good;
        r.insert(column, value);
        return r;
    };
    const std::vector<Case> cases{
        {with("DEVICENAME", " "), "DEVICENAME", "لطفا نام دستگاه را وارد کنيد"},
        {with("DEVICENMBER", 0), "DEVICENMBER", "لطفا شماره دستگاه را انتخاب کنيد"},
        {with("DEVICETYPE", ""), "DEVICETYPE", "لطفا نوع دستگاه را انتخاب کنيد"},
        {with("CONNECTIONTYPE", QVariant()), "CONNECTIONTYPE", "لطفا نوع ارتباط را انتخاب کنيد"},
        {with("PORTNUMBER", 70000), "PORTNUMBER", "شماره پورت بايد بين 1 و 65535 باشد"},
    };
    for (Case c : cases) {
        try {
            service.save(c.record, true);
            ADD_FAILURE() << c.message;
        } catch (const services::FieldRefusal& e) {
            EXPECT_EQ(e.column(), c.column);
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A valid record is saved, and its id is read back to check how the password and port were
    // stored.
    services::Record ok = good;
    const int id = service.save(ok, true).toInt();
    const Terminal t = LoadTerminal(db, id);
    EXPECT_EQ(t.password, 12u);
    EXPECT_EQ(t.port, 4370);
    // Text that is not a number gives password 0.
    EXPECT_EQ(PasswordNumber("abc"), 0u);

    // The "new punches" marker only moves forward, and goes with its terminal.
    RememberLastPunch(db, id, "2023-05-07 08:00:00");
    // The earlier time is ignored because the marker only moves forward: 2023-05-06 after
    // 2023-05-07 leaves 2023-05-07.
    RememberLastPunch(db, id, "2023-05-06 08:00:00");
    EXPECT_EQ(LastPunchOf(db, id), "2023-05-07 08:00:00");
    // Removing the terminal also drops its marker, which LastPunchOf then reports as an empty
    // string.
    service.remove(id);
    EXPECT_EQ(LastPunchOf(db, id), "");
}

TEST_P(TerminalDbTest, NewDownloadsTakeOnlyWhatCameAfterTheLastOne)
{
    // The whole scenario runs once over TCP and once with `--udp`. Each round registers a new
    // terminal, so its marker starts empty.
    for (const bool udp : {false, true}) {
        const QStringList transport = udp ? QStringList{"--udp"} : QStringList{};
        const QStringList first{
            "1234,2023-05-07 08:00:00", "77,2023-05-07 08:05:00", "1234,2023-05-07 17:01:00"};
        QString id;
        {
            // The emulator's comm key 31 must match the password given to the terminal on the next
            // line, or the download cannot talk to it.
            SimProcess sim(transport + QStringList{"--comm-key", "31", "--file", punchFile(first)});
            id = addTerminal(sim.port(), "--password 31");
            // Three punches read and three stored; the marker now sits at the latest one,
            // 2023-05-07 17:01:00.
            const auto got = cli({"terminal", "download", id, "--timeout-ms", "500"});
            EXPECT_EQ(got.status, 0) << got.err.toStdString();
            EXPECT_TRUE(got.out.contains("خوانده شده: 3، ثبت شده: 3")) << got.out.toStdString();
            // The password is never printed.
            // (No field is 31; the port the emulator picked may end in 31.)
            for (const QString& line : cli({"terminal", "list"}).out.split('\n'))
                EXPECT_FALSE(line.split('\t').contains("31")) << line.toStdString();
        }
        {
            // The terminal now holds two more punches.
            SimProcess sim(transport
                + QStringList{"--comm-key", "31", "--file",
                    punchFile(first + QStringList{"1234,2023-05-08 08:00:00", "77,2023-05-08 08:10:00"})});
            // The new emulator picked another port, so the stored port is rewritten directly
            // before the next download.
            db::Database db = scratch().open();
            Exec(db, "update iodevice set PORTNUMBER = ? where DEVICEID = ?", {sim.port(), id.toInt()});
            // Only the two 2023-05-08 punches are later than the 17:01 marker: 2 read, 2 stored.
            const auto fresh = cli({"terminal", "download", id, "--timeout-ms", "500"});
            EXPECT_EQ(fresh.status, 0) << fresh.err.toStdString();
            EXPECT_TRUE(fresh.out.contains("خوانده شده: 2، ثبت شده: 2")) << fresh.out.toStdString();
            // `--all` ignores the marker. All 5 punches are read, and since every one is already
            // stored the result is 0 stored and 5 duplicates.
            const auto all = cli({"terminal", "download", id, "--all", "--timeout-ms", "500"});
            EXPECT_TRUE(all.out.contains("خوانده شده: 5، ثبت شده: 0، تکراري: 5")) << all.out.toStdString();
        }
        // The emulators are killed by their destructors at the end of each block. The punches are
        // deleted so the UDP round's counts start from an empty table.
        db::Database db = scratch().open();
        Exec(db, "delete from IOFILERECORD");
    }
}

// The emulator holds 3000 punches and drops the connection after 1000. Without `--store-partial`
// the command fails, stores nothing and leaves the marker empty. With it the command still exits
// 1, but it stores the 1000 rows and sets the marker.
TEST_P(TerminalDbTest, HalfFailedDownloadStoresNothingUnlessAsked)
{
    SimProcess sim({"--punches", "3000", "--cut-after", "1000"});
    const QString id = addTerminal(sim.port());
    const auto cut = cli({"terminal", "download", id, "--timeout-ms", "500"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(cut.err.contains("دريافت ترددها کامل نشد: ارتباط با دستگاه قطع شد؛ 1000 تردد خوانده شد"))
        << cut.err.toStdString();
    EXPECT_TRUE(cut.err.contains("هيچ ترددي ثبت نشد"));
    // The CLI runs as a separate process, so its writes are checked through a separate connection
    // to the same scratch database.
    db::Database db = scratch().open();
    EXPECT_EQ(Count(db, "select count(*) from IOFILERECORD"), 0);
    EXPECT_EQ(LastPunchOf(db, id.toInt()), "");

    const auto partial = cli({"terminal", "download", id, "--store-partial", "--timeout-ms", "500"});
    EXPECT_EQ(partial.status, 1);
    EXPECT_TRUE(partial.out.contains("خوانده شده: 1000، ثبت شده: 1000")) << partial.out.toStdString();
    EXPECT_EQ(Count(db, "select count(*) from IOFILERECORD"), 1000);
    EXPECT_FALSE(LastPunchOf(db, id.toInt()).empty());
}

// The card 00001234 reaches the emulator as user 1234, with the last name first. The code "A-7" is
// not numeric, so it is named on stderr and the command exits 1 even though one name was sent.
TEST_P(TerminalDbTest, NamesGoToTheTerminal)
{
    SimProcess sim({"--punches", "1"});
    const QString id = addTerminal(sim.port());
    db::Database db = scratch().open();
    AddPerson(db, "00001234", "مريم", "رضايي");
    AddPerson(db, "A-7", "x", "y");
    const auto sent = cli({"terminal", "send-names", id});
    EXPECT_EQ(sent.status, 1); // one code is not a number
    EXPECT_TRUE(sent.out.contains("نام 1 نفر به دستگاه فرستاده شد")) << sent.out.toStdString();
    EXPECT_TRUE(sent.err.contains("A-7"));
    // users() collects the lines the emulator printed after its "listening" line; exactly one user
    // line means A-7 never reached it.
    EXPECT_EQ(sim.users(), QStringList{"user 1234 رضايي مريم"});
}

// A driver that hands out the same punches on every read.
class FakeDriver : public BufferedDriver {
public:
    // `reads` counts startRead calls and is shared with the test through the pointer, which must
    // outlive the driver.
    explicit FakeDriver(std::vector<DriverPunch> punches, int* reads)
        : source_(std::move(punches))
        , reads_(reads)
    {
    }
    DriverKind kind() const override { return DriverKind::FK524PXN; }
    // The address is ignored and opening always succeeds.
    DriverStatus open(const TerminalAddress&) override
    {
        open_ = true;
        return DriverStatus::success();
    }
    DriverStatus setEnabled(bool) override { return DriverStatus::success(); }
    // Each read counts itself, calls resetPunches and then refills punches_ from source_, so every
    // read delivers the same list again.
    DriverStatus startRead(bool, const std::string&) override
    {
        ++*reads_;
        resetPunches();
        punches_ = source_;
        return DriverStatus::success();
    }
    DriverStatus sendName(int, const QString&) override { return DriverStatus::success(); }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }

private:
    std::vector<DriverPunch> source_;
    int* reads_;
    bool open_ = false;
};

// What a broken terminal sends is counted and left out, and its clock cannot
// move the "new punches" marker past tomorrow.
TEST_P(TerminalDbTest, GarbageFromATerminalIsRefused)
{
    // The test checks at the next lines that this packed time unpacks to year 2133, far outside
    // the accepted window.
    const proto::PunchTime future = proto::UnpackTime(0xFFFFFFF0);
    struct Case {
        DriverPunch punch;
        const char* reason; // empty: stored
    };
    // Two good punches and nine bad ones: Feb 31, Feb 29 in the non-leap year 2023, hour 24, year
    // 2133, year 1999, a card containing CR/LF, a card containing a tab and a quote, Arabic-Indic
    // digits, and an empty card.
    const Case cases[] = {
        {{"1234", 2023, 5, 7, 8, 0, 0}, ""},
        {{"1234", 2024, 2, 31, 8, 0, 0}, "زمان 2024-02-31 08:00:00 وجود ندارد"},
        {{"1234", 2023, 2, 29, 8, 0, 0}, "زمان 2023-02-29 08:00:00 وجود ندارد"},
        {{"1234", 2023, 5, 7, 24, 0, 0}, "وجود ندارد"},
        {{"1234", future.year, future.month, future.day, future.hour, future.minute, future.second},
            "خارج از بازه قابل قبول است"},
        {{"1234", 1999, 12, 31, 23, 59, 59}, "خارج از بازه قابل قبول است"},
        {{"12\r\n34", 2023, 5, 7, 9, 0, 0}, "فقط از رقم نيست"},
        {{"12\t\"3", 2023, 5, 7, 9, 0, 0}, "فقط از رقم نيست"},
        {{"\xD9\xA1\xD9\xA2", 2023, 5, 7, 9, 0, 0}, "فقط از رقم نيست"}, // Arabic-Indic digits
        {{"", 2023, 5, 7, 9, 0, 0}, "شماره کارت خالي است"},
        {{"77", 2023, 5, 8, 7, 30, 0}, ""},
    };
    // The same window is used both for the per-punch checks and for the download, so both judge
    // dates alike.
    const PunchWindow window = PunchWindow::AroundNow();
    EXPECT_EQ(future.year, 2133);
    std::vector<DriverPunch> given;
    for (const Case& c : cases) {
        const std::optional<QString> fault = PunchFault(c.punch, window);
        // A fault must appear exactly when the reason is non-empty; `*c.reason != 0` tests the
        // first character.
        EXPECT_EQ(fault.has_value(), *c.reason != 0) << c.reason;
        if (fault && *c.reason) {
            EXPECT_TRUE(fault->contains(c.reason)) << fault->toStdString();
            // A card's own line breaks must never reach the message text.
            EXPECT_FALSE(fault->contains('\r') || fault->contains('\n')) << fault->toStdString();
        }
        // Every case, good or bad, goes to the driver, so the download sees all 11.
        given.push_back(c.punch);
    }

    // Only a registry row is needed here; the fake driver never uses the port.
    const int id = addTerminal(4370).toInt();
    int reads = 0;
    FakeDriver driver(given, &reads);
    // 11 read, 9 refused, 2 rows kept. lastPunch is the later good punch, 2023-05-08 07:30:00,
    // rather than anything from a refused one.
    const DownloadResult got = DownloadPunches(driver, false, {}, punches::MarkerCards{}, window);
    EXPECT_EQ(got.read, 11);
    EXPECT_EQ(got.refused, 9);
    EXPECT_TRUE(got.refusedSample.contains("2024-02-31")) << got.refusedSample.toStdString();
    ASSERT_EQ(got.rows.size(), 2u);
    EXPECT_EQ(got.lastPunch, "2023-05-08 07:30:00");

    db::Database db = scratch().open();
    std::atomic<bool> stop{false};
    // The stop flag stays false, so both rows are stored and the marker moves to the last punch.
    const punches::StoreResult stored
        = StoreDownload(db, id, {got.rows, std::nullopt, 1}, got.lastPunch, stop);
    EXPECT_EQ(stored.stored, 2);
    EXPECT_EQ(Count(db, "select count(*) from IOFILERECORD"), 2);
    EXPECT_EQ(LastPunchOf(db, id), "2023-05-08 07:30:00");

    // A marker from before this check, left in 2133, is not trusted and is
    // replaced by the next sane one; a future one is never remembered.
    Exec(db, "update Tbl_DeviceLastPunch set LastPunch = ? where DEVICEID = ?", {"2133-01-01 00:00:00", id});
    EXPECT_EQ(LastPunchOf(db, id), "");
    RememberLastPunch(db, id, "2133-06-01 00:00:00");
    EXPECT_EQ(LastPunchOf(db, id), "");
    RememberLastPunch(db, id, "2023-05-09 10:00:00");
    EXPECT_EQ(LastPunchOf(db, id), "2023-05-09 10:00:00");
}

// The file holds one valid punch and one Feb 31 punch: 2 read, 1 stored. The exit status stays 0,
// and the refused count and a sample go to stderr.
TEST_P(TerminalDbTest, TheCommandSaysWhatItRefused)
{
    SimProcess sim({"--file", punchFile({"1234,2023-05-07 08:00:00", "1234,2024-02-31 08:00:00"})});
    const QString id = addTerminal(sim.port());
    const auto got = cli({"terminal", "download", id, "--timeout-ms", "500"});
    EXPECT_EQ(got.status, 0) << got.err.toStdString();
    EXPECT_TRUE(got.out.contains("خوانده شده: 2، ثبت شده: 1")) << got.out.toStdString();
    EXPECT_TRUE(
        got.err.contains("1 تردد نادرست دستگاه کنار گذاشته شد؛ نمونه: زمان 2024-02-31 08:00:00 وجود ندارد"))
        << got.err.toStdString();
}

// A stop between two names is no success: the names after it never arrived.
TEST_P(TerminalDbTest, AStoppedNameUploadSaysSo)
{
    // Sets the stop flag once it has sent `stopAfter` names.
    class StoppingDriver : public FakeDriver {
    public:
        // Built on FakeDriver with no punches, because only name uploads are exercised.
        StoppingDriver(std::atomic<bool>& stop, int stopAfter, int* reads)
            : FakeDriver({}, reads)
            , stop_(stop)
            , stopAfter_(stopAfter)
        {
        }
        DriverStatus sendName(int, const QString&) override
        {
            // The flag is raised from inside the stopAfter-th send, so SendNames sees it before
            // the next name.
            if (++sent_ == stopAfter_)
                stop_ = true;
            return DriverStatus::success();
        }

    private:
        std::atomic<bool>& stop_;
        int stopAfter_;
        int sent_ = 0;
    };
    db::Database db = scratch().open();
    for (const char* code : {"00000001", "00000002", "00000003"})
        AddPerson(db, code, "نام", "خانوادگي");
    struct Case {
        int stopAfter;
        int sent;
        bool stopped;
    };
    // With three staff rows, stopping after 1 or 2 names leaves that many sent and reports
    // kNamesStopped. Stopping after the 3rd sets the flag only after the last name, so the upload
    // counts as complete with no error.
    for (const Case c : {Case{1, 1, true}, Case{2, 2, true}, Case{3, 3, false}}) {
        SCOPED_TRACE(c.stopAfter);
        std::atomic<bool> stop{false};
        int reads = 0;
        StoppingDriver driver(stop, c.stopAfter, &reads);
        const NamesResult r = SendNames(db, driver, stop);
        EXPECT_EQ(r.sent, c.sent);
        EXPECT_EQ(r.stopped, c.stopped);
        EXPECT_EQ(r.error, c.stopped ? QString(kNamesStopped) : QString());
    }
}

TEST_P(TerminalDbTest, LiveMonitoring)
{
    db::Database db = scratch().open();
    AddPerson(db, "00000077", "علي", "احمدي");
    TerminalService service(db);
    // Two TB1 terminals, machines 1 and 5; per the checks below only machine 1 gets a gate and
    // only it is read.
    for (int machine : {1, 5}) {
        services::Record r{{"DEVICENAME", QString("دستگاه %1").arg(machine)}, {"DEVICETYPE", "TB1"},
            {"DEVICENMBER", machine}, {"CONNECTIONTYPE", 1}, {"IPADDRESS", "10.0.0.1"}, {"PORTNUMBER", 5005}};
        service.save(r, true);
    }
    // 1402/02/17 and 1402/02/18; the same punch twice; an unknown card.
    const std::vector<DriverPunch> punches{{"77", 2023, 5, 7, 8, 0, 0}, {"77", 2023, 5, 7, 8, 0, 40},
        {"4242", 2023, 5, 7, 8, 1, 0}, {"77", 2023, 5, 8, 8, 0, 0}};
    int reads = 0;
    // The factory makes a new FakeDriver for each terminal, and all of them share one read
    // counter.
    LiveMonitor monitor(db, [&](DriverKind) { return std::make_unique<FakeDriver>(punches, &reads); });
    EXPECT_EQ(monitor.connectAll().size(), 2);
    EXPECT_TRUE(monitor.gates()[0]);
    for (size_t g = 1; g < kGateCount; ++g)
        EXPECT_FALSE(monitor.gates()[g]); // machine 5 has no gate

    // Two punches are recorded, one per day. The unknown card yields a message with its number
    // padded to 8 digits (4242 becomes 00004242).
    LiveMonitor::PollResult first = monitor.poll();
    EXPECT_EQ(reads, 1); // only machine 1 is read
    EXPECT_EQ(first.recorded, 2);
    EXPECT_EQ(first.messages, QStringList{"کارت مورد نظر يافت نشد  00004242"});
    // The same punches are read again, and none is recorded twice.
    LiveMonitor::PollResult second = monitor.poll();
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(second.recorded, 0);
    EXPECT_EQ(Count(db, "select count(*) from IOFILERECORD where CARDNO = ? and IOSDATE = ?",
                  {"00000077", "1402/02/17"}),
        1);
    EXPECT_EQ(Count(db, "select count(*) from IOFILERECORD where MACHINNO = 1"), 2);

    // The day list joins staff names as "first last", shows the time as HH:mm and keeps the
    // machine number.
    const QList<ShownPunch> day = DayPunches(db, "1402/02/18");
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day[0].name, "علي احمدي");
    EXPECT_EQ(day[0].time, "08:00");
    EXPECT_EQ(day[0].machine, 1);
}

// Runs every test in this fixture once per configured database engine.
QELVAN_INSTANTIATE_ENGINES(TerminalDbTest);

} // namespace
} // namespace qelvan::terminals
