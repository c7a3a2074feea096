// Downloads N punches from the terminal emulator over TCP and over UDP and
// stores them: the time of the wire read alone (what the emulator needs to
// send them and the driver to take the records apart), of the whole download
// into list rows, and of the store step with its pass.
//   bench_terminal_download --sim PATH --db CONNSTR [--punches N]

#include "db/database.h"
#include "punches/punch_store.h"
#include "terminals/download.h"
#include "terminals/native_driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

using namespace qelvan;
using namespace qelvan::terminals;

namespace {

// Starts the emulator on port 0 and reads its first line of output; the port is the text after the
// first ':' up to the next space, so "x:5123 y" gives 5123. It returns 0 when the process does not
// start within 10 s or the text there is not a number.
int StartSim(QProcess& sim, const QString& path, int punches, bool udp)
{
    QStringList args{"--port", "0", "--punches", QString::number(punches)};
    if (udp)
        args << "--udp";
    sim.start(path, args);
    if (!sim.waitForStarted(10000))
        return 0;
    // Keeps waiting, up to 10 s per wait, until a whole line has arrived or no output comes.
    while (!sim.canReadLine() && sim.waitForReadyRead(10000)) { }
    const QString line = QString::fromUtf8(sim.readLine());
    return line.section(':', 1).section(' ', 0, 0).toInt();
}

double Seconds(const QElapsedTimer& t)
{
    // Converts nanoseconds to seconds: 1,500,000,000 ns gives 1.5.
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString simPath, connection;
    int punches = 100000;
    const QStringList args = app.arguments();
    // Arguments are taken in pairs from index 1: an unknown flag also skips the word after it, and
    // a flag with no word after it is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--sim")
            simPath = args[i + 1];
        else if (args[i] == "--db")
            connection = args[i + 1];
        else if (args[i] == "--punches")
            punches = args[i + 1].toInt();
    }
    if (simPath.isEmpty() || connection.isEmpty()) {
        std::fprintf(stderr, "usage: bench_terminal_download --sim PATH --db CONNSTR [--punches N]\n");
        return 2;
    }
    QTextStream out(stdout);
    db::Database database = db::Database::open(connection);
    // The TCP pass runs first, then the UDP pass, and each has its own emulator process.
    for (const bool udp : {false, true}) {
        QProcess sim;
        const int port = StartSim(sim, simPath, punches, udp);
        // A port of 0 ends the whole run, including any pass not yet made.
        if (port == 0) {
            std::fprintf(stderr, "the emulator did not start\n");
            return 1;
        }
        TerminalAddress address;
        address.ip = "127.0.0.1";
        address.port = port;

        // The wire-only read and the full download each use their own driver opened on the same
        // address, so neither measurement reuses the other's connection.
        NativeDriver wire;
        if (!wire.open(address)) {
            std::fprintf(stderr, "no connection\n");
            return 1;
        }
        QElapsedTimer t;
        t.start();
        // Only this call lies inside the wire-read timing; open and close are outside it.
        const DriverStatus read = wire.startRead(true, {});
        const double wireSeconds = Seconds(t);
        wire.close();

        NativeDriver driver;
        driver.open(address);
        t.restart();
        const DownloadResult download = DownloadPunches(driver, true, {}, punches::MarkerCards{});
        const double downloadSeconds = Seconds(t);
        driver.close();

        // The punch table is emptied before each store, so the UDP pass does not store on top of
        // the TCP pass's rows.
        database.exec("delete from IOFILERECORD");
        punches::StoreRequest request;
        request.punches = download.rows;
        // The stop flag is never set here, so the store runs to its end.
        std::atomic<bool> stop{false};
        t.restart();
        const punches::StoreResult stored = StoreDownload(database, 1, request, download.lastPunch, stop);
        const double storeSeconds = Seconds(t);
        sim.kill();
        // Waiting after the kill lets the emulator exit before its QProcess is destroyed at the
        // end of the pass.
        sim.waitForFinished();

        // Every rate divides by the punches actually read, not the requested count; a failed read
        // or an incomplete download only adds the INCOMPLETE mark to the line.
        const double n = download.read;
        out << (udp ? "UDP" : "TCP") << ": " << download.read << " punches"
            << (read.ok && download.complete ? "" : " (INCOMPLETE)") << '\n'
            << QString("  wire read alone   %1 s  %2 punches/s\n")
                   .arg(wireSeconds, 0, 'f', 3)
                   .arg(n / wireSeconds, 0, 'f', 0)
            << QString("  download to list  %1 s  %2 punches/s\n")
                   .arg(downloadSeconds, 0, 'f', 3)
                   .arg(n / downloadSeconds, 0, 'f', 0)
            << QString("  store (%1 stored) %2 s  %3 punches/s\n")
                   .arg(stored.stored)
                   .arg(storeSeconds, 0, 'f', 3)
                   .arg(n / storeSeconds, 0, 'f', 0)
            << QString("  download + store  %1 s  %2 punches/s\n")
                   .arg(downloadSeconds + storeSeconds, 0, 'f', 3)
                   .arg(n / (downloadSeconds + storeSeconds), 0, 'f', 0);
        out.flush();
    }
    return 0;
}
