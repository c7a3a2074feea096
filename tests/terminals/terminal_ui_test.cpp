// The terminal registry, download and live windows driven as a clerk drives
// them, against the terminal emulator; on SQLite and, when QELVAN_TEST_PG
// names a server, on PostgreSQL.

#include "forms/application_style.h"
#include "forms/data_entry_window.h"
#include "support/row_database.h"
#include "terminals/live_monitor.h"
#include "terminals/terminal_registry.h"
#include "terminals/ui/connection_window.h"
#include "terminals/ui/download_window.h"
#include "terminals/ui/online_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qelvan;
using namespace qelvan::terminals;
using namespace qelvan::terminals::ui;

namespace {

constexpr int kWait = 60'000; // a worker's end; never reached when all is well

// The emulator on a free port, ended with the test.
class Sim {
public:
    // Unlike SimProcess, the first output line is not checked. The port is the text after the
    // first ':' up to the next space, and QString::toInt gives 0 when that text is not a number.
    explicit Sim(const QStringList& options)
    {
        process_.start(QELVAN_SIM, QStringList{"--port", "0"} + options);
        process_.waitForStarted(10000);
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) { }
        port_ = QString::fromUtf8(process_.readLine()).section(':', 1).section(' ', 0, 0).toInt();
    }
    ~Sim()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    int port() const { return port_; }

private:
    QProcess process_;
    int port_ = 0;
};

// Hands out the same punches on every read.
class FakeDriver : public BufferedDriver {
public:
    // Same as the database test's fake driver but without a read counter; each startRead refills
    // the buffer with the same punches.
    explicit FakeDriver(std::vector<DriverPunch> punches)
        : source_(std::move(punches))
    {
    }
    DriverKind kind() const override { return DriverKind::FK524PXN; }
    DriverStatus open(const TerminalAddress&) override
    {
        open_ = true;
        return DriverStatus::success();
    }
    DriverStatus setEnabled(bool) override { return DriverStatus::success(); }
    DriverStatus startRead(bool, const std::string&) override
    {
        resetPunches();
        punches_ = source_;
        return DriverStatus::success();
    }
    DriverStatus sendName(int, const QString&) override { return DriverStatus::success(); }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }

private:
    std::vector<DriverPunch> source_;
    bool open_ = false;
};

} // namespace

// Qt test object whose slots each run once per engine row added by their _data slot. db_ opens for
// the current row, and a slot skips when it cannot open. Windows get an empty program folder, so
// plug-in drivers are never found.
class TerminalUiTest : public QObject {
    Q_OBJECT

private:
    qelvan::testing::RowDatabase db_;
    QTemporaryDir empty_; // a program folder without any maker's files

    int count(const QString& sql) { return db_.scalar(sql).toInt(); }

    // Registers a terminal directly through TerminalService, with password 0, and returns the new
    // id.
    int addTerminal(const QString& name, const QString& type, int machine, int port)
    {
        TerminalService service(*db_);
        services::Record r{{"DEVICENAME", name}, {"DEVICETYPE", type}, {"DEVICENMBER", machine},
            {"CONNECTIONTYPE", 1}, {"IPADDRESS", "127.0.0.1"}, {"PORTNUMBER", port}, {"PASSWORD", 0}};
        return service.save(r, true).toInt();
    }

    // Selects the first registry row whose name matches. QFAIL returns only from this helper, so
    // the calling slot goes on with whatever row is current.
    static void select(ConnectionWindow& window, const QString& name)
    {
        for (int row = 0; row < window.registry()->rowCount(); ++row)
            if (window.registry()->selectRow(row)
                && window.registry()->currentRecord().value("DEVICENAME").toString() == name)
                return;
        QFAIL("no such terminal");
    }

    // True only when connectFinished arrives within kWait and its first argument is true; a failed
    // connect still emits it, which currentDriver relies on.
    static bool connectTo(ConnectionWindow& window, const QString& name)
    {
        select(window, name);
        QSignalSpy done(&window, &ConnectionWindow::connectFinished);
        window.connectTerminal();
        return done.wait(kWait) && done.first().first().toBool();
    }

private slots:
    void downloadAndStore_data() { qelvan::testing::AddEngineRows(); }
    void downloadAndStore()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        // The emulator serves 40 punches, all on cards nobody owns yet.
        Sim sim({"--punches", "40"});
        addTerminal("ورودي", "T40Face", 1, sim.port());
        ConnectionWindow window(*db_, DriverEnvironment{empty_.path()});
        QVERIFY(connectTo(window, "ورودي"));
        QCOMPARE(window.status()->text(), QString("بدون خطا"));
        // Connected: the registry can be neither edited nor scrolled.
        QVERIFY(!window.registry()->isEnabled());
        // openPunchData creates the download window; the window is reached through
        // downloadWindow() and watched through its finished signal.
        window.openPunchData();
        DownloadWindow* download = window.downloadWindow();
        QVERIFY(download);
        QSignalSpy finished(download, &DownloadWindow::finished);
        download->downloadNew();
        QVERIFY(finished.wait(kWait));
        QCOMPARE(download->rowCount(), 40);
        const QAbstractItemModel* grid = download->grid()->model();
        QCOMPARE(grid->rowCount(), 40);
        QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), QString("نام و نام خانوادگي"));
        QCOMPARE(grid->headerData(4, Qt::Horizontal).toString(), QString("نوع"));
        const QString card = grid->index(0, 0).data().toString();
        QCOMPARE(card.size(), 8); // the card, padded
        // Nobody owns these cards yet: said before they are stored.
        QVERIFY2(download->status()->text().contains("40 تردد از کارت هايي است که پرسنلي ندارند"),
            qPrintable(download->status()->text()));
        // Gives the first card an owner so that the next download can show the name.
        db_.exec("INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES) VALUES (?, "
                 "'مينا', 'راد')",
            {card});
        // `downloadAll` rather than `downloadNew`, since nothing is stored yet and both would
        // fetch the same 40 punches.
        download->downloadAll();
        QVERIFY(finished.wait(kWait));
        QCOMPARE(grid->index(0, 1).data().toString(), QString("مينا راد"));
        QVERIFY(!download->status()->text().contains("40 تردد از کارت"));
        // Storing moves the terminal's marker to the latest punch, which is why the later
        // `downloadNew` finds 0 rows.
        download->store();
        QVERIFY(finished.wait(kWait));
        QCOMPARE(download->lastStore().stored, 40);
        QCOMPARE(count("select count(*) from IOFILERECORD"), 40);
        // The next "new" download finds nothing new.
        download->downloadNew();
        QVERIFY(finished.wait(kWait));
        QCOMPARE(download->rowCount(), 0);
        // Disconnecting hands the registry back for editing.
        window.disconnectTerminal();
        QVERIFY(window.registry()->isEnabled());
        QVERIFY(!window.isConnected());
    }

    void halfFailedDownload_data() { qelvan::testing::AddEngineRows(); }
    void halfFailedDownload()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        // The connection drops after 1000 of 3000 punches, so the status reports an incomplete
        // download with 1000 read.
        Sim sim({"--punches", "3000", "--cut-after", "1000"});
        addTerminal("ورودي", "T40Face", 1, sim.port());
        ConnectionWindow window(*db_, DriverEnvironment{empty_.path()});
        QVERIFY(connectTo(window, "ورودي"));
        window.openPunchData();
        DownloadWindow* download = window.downloadWindow();
        QSignalSpy finished(download, &DownloadWindow::finished);
        download->downloadAll();
        QVERIFY(finished.wait(kWait));
        QVERIFY(download->status()->text().contains("دريافت ترددها کامل نشد"));
        QVERIFY(download->status()->text().contains("1000 تردد خوانده شد"));
        download->store(); // refused: the user has not asked for it
        QCOMPARE(count("select count(*) from IOFILERECORD"), 0);
        // Only with the partial box checked does store write the 1000 rows read before the cut.
        download->storePartial()->setChecked(true);
        download->store();
        QVERIFY(finished.wait(kWait));
        QCOMPARE(count("select count(*) from IOFILERECORD"), 1000);
    }

    void currentDriver_data() { qelvan::testing::AddEngineRows(); }
    // "T19" resolves to different drivers depending on history. In a fresh window it maps to
    // FK524PXN, whose plug-in is absent from the empty folder, so the status names the missing
    // file and the registry stays usable. After a native connect it keeps the native driver.
    // "DF05" fails with a status naming DF05_ENG.
    void currentDriver()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        Sim sim({"--punches", "1"});
        addTerminal("بي نوع", "T19", 2, 5005);
        addTerminal("ورودي", "T40Face", 1, sim.port());
        addTerminal("قديمي", "DF05", 3, 5005);
        {
            // A fresh window: FK524PXN, whose plug-in is missing.
            ConnectionWindow window(*db_, DriverEnvironment{empty_.path()});
            QVERIFY(!connectTo(window, "بي نوع"));
            QCOMPARE(window.currentDriver(), DriverKind::FK524PXN);
            QVERIFY(window.status()->text().contains(PluginFileName(DriverKind::FK524PXN)));
            QVERIFY(window.registry()->isEnabled());
        }
        ConnectionWindow window(*db_, DriverEnvironment{empty_.path()});
        window.setProperty("quietMessages", true);
        QVERIFY(connectTo(window, "ورودي"));
        window.disconnectTerminal();
        // "T19" keeps the driver of the last connect: the emulator is on
        // another port, so the attempt fails, but through the native driver.
        DriverOptions quick;
        // One 200 ms attempt keeps the failing connect short.
        quick.replyTimeout = std::chrono::milliseconds(200);
        quick.attempts = 1;
        window.setDriverOptions(quick);
        // The result is ignored: only the driver chosen for the attempt matters.
        connectTo(window, "بي نوع");
        QCOMPARE(window.currentDriver(), DriverKind::Native);
        QVERIFY(!connectTo(window, "قديمي"));
        QVERIFY(window.status()->text().contains("DF05_ENG"));
        QVERIFY(!window.isConnected());
    }

    void registryWindow_data() { qelvan::testing::AddEngineRows(); }
    // Edits the existing terminal: choosing Lotus fills in port 5005, and posting saves the type.
    void registryWindow()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        addTerminal("ورودي", "T40Face", 1, 4370);
        ConnectionWindow window(*db_, DriverEnvironment{empty_.path()});
        window.registry()->edit();
        // Choosing a model sets its port; the password box is masked.
        const int lotus = window.typeBox()->findText("Lotus");
        window.typeBox()->setCurrentIndex(lotus);
        // QComboBox::setCurrentIndex does not emit activated, which Qt emits only on a user's
        // choice, so the test emits it to run the window's handler.
        emit window.typeBox()->activated(lotus);
        QCOMPARE(qobject_cast<QLineEdit*>(window.registry()->editor("PORTNUMBER"))->text(), QString("5005"));
        QCOMPARE(
            qobject_cast<QLineEdit*>(window.registry()->editor("PASSWORD"))->echoMode(), QLineEdit::Password);
        // The address is drawn in a Latin font: the Naskh font's full stop
        // reads as a comma at this size ("127,0,0,1").
        QVERIFY(window.registry()->editor("IPADDRESS")->font().family() != QApplication::font().family());
        // post must succeed for the type to reach iodevice.
        QVERIFY(window.registry()->post());
        QCOMPARE(db_.scalar("select DEVICETYPE from iodevice").toString(), QString("Lotus"));
        // The list never shows the password column.
        for (int c = 0; c < window.registry()->list()->model()->columnCount(); ++c)
            QVERIFY(
                window.registry()->list()->model()->headerData(c, Qt::Horizontal).toString() != "Password");
    }

    void liveWindow_data() { qelvan::testing::AddEngineRows(); }
    void liveWindow()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        // Only card 77 has an owner; card 4242 has none, so polls report it and never store it.
        db_.exec(
            "insert into IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES) values (?, ?, "
            "?)",
            {"00000077", "علي", "احمدي"});
        // Both terminals are TB1; machine 1 takes gate 0, and every other gate stays disabled.
        addTerminal("ورودي", "TB1", 1, 5005);
        addTerminal("انبار", "TB1", 5, 5005);
        const std::vector<DriverPunch> punches{{"77", 2023, 5, 7, 8, 0, 0}, {"4242", 2023, 5, 7, 8, 1, 0}};
        OnlineWindow window(*db_, [&](DriverKind) { return std::make_unique<FakeDriver>(punches); });
        QSignalSpy connected(&window, &OnlineWindow::connected);
        // start connects the terminals and starts the polling timer.
        window.start();
        QVERIFY(connected.wait(kWait));
        QVERIFY(window.timer()->isActive());
        QVERIFY(window.gate(0)->isEnabled());
        QCOMPARE(window.gate(0)->text(), QString("ورودي"));
        for (int g = 1; g < kGateCount; ++g)
            QVERIFY(!window.gate(g)->isEnabled());
        QSignalSpy polled(&window, &OnlineWindow::polled);
        // Each poll is awaited through the polled signal before the status or the table is
        // checked.
        window.poll();
        QVERIFY(polled.wait(kWait));
        QCOMPARE(window.status()->text(), QString("کارت مورد نظر يافت نشد  00004242"));
        window.poll();
        QVERIFY(polled.wait(kWait));
        // Two polls of the same punches leave one row: card 77 is stored once and 4242 never.
        QCOMPARE(count("select count(*) from IOFILERECORD"), 1);
        // A past day shows that day's punches.
        window.setDate(1402, 2, 17);
        QCOMPARE(window.grid()->rowCount(), 1);
        QCOMPARE(window.grid()->item(0, 2)->text(), QString("علي احمدي"));
        QVERIFY(window.dayCaption()->text().contains("ارديبهشت"));
        window.setDate(1402, 2, 18);
        QCOMPARE(window.grid()->rowCount(), 0);
        // Closing the window stops the polling timer.
        window.reject();
        QVERIFY(!window.timer()->isActive());
    }
};

int main(int argc, char* argv[])
{
    // The widgets need a QApplication, set up the way the program sets up its own, before any test
    // slot runs; qExec then runs each slot once per data row.
    QApplication app(argc, argv);
    qelvan::forms::SetUpApplication(app);
    TerminalUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "terminal_ui_test.moc"
