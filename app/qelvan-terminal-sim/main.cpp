// A terminal emulator for tests, benchmarks and demonstrations.

#include "simulator.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Writes the problem, if there is one, and the usage text to the given stream, then returns 2 so
// that callers can `return usage(...)` to exit with a usage error. `--help` sends the text to
// stdout and exits with 0 instead.
int usage(QTextStream& err, const QString& problem)
{
    if (!problem.isEmpty())
        err << problem << '\n';
    err << "usage: qelvan-terminal-sim --port P [--udp] [--comm-key K] [--machine M] (--punches N | --file "
           "F.csv)\n"
           "                           [--drop-every N] [--delay-ms MS] [--cut-after N]\n"
           "                           [--announce BYTES] [--flood] [--drip-ms MS]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    using namespace qelvan::terminals;

    SimOptions options;
    int punches = -1;
    QString file;
    bool portGiven = false;
    // Drops the program name, so `args` holds only the options.
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--help") {
            usage(out, {});
            return 0;
        }
        // These two flags take no value, so the loop moves on without consuming the next argument.
        if (a == "--udp" || a == "--flood") {
            (a == "--udp" ? options.udp : options.flood) = true;
            continue;
        }
        // Every other option, including an unknown one, needs a following argument; a trailing
        // `--port` with nothing after it is caught here.
        if (i + 1 >= args.size())
            return usage(err, "missing value of " + a);
        const QString v = args[++i];
        bool ok = true;
        if (a == "--port") {
            options.port = static_cast<quint16>(v.toUInt(&ok));
            portGiven = true;
        } else if (a == "--comm-key")
            options.commKey = v.toUInt(&ok);
        else if (a == "--machine")
            options.machine = v.toInt(&ok);
        else if (a == "--punches")
            punches = v.toInt(&ok);
        else if (a == "--file")
            file = v;
        else if (a == "--drop-every")
            options.dropEvery = v.toInt(&ok);
        else if (a == "--delay-ms")
            options.delayMs = v.toInt(&ok);
        else if (a == "--cut-after")
            options.cutAfter = v.toInt(&ok);
        else if (a == "--announce")
            options.announce = v.toUInt(&ok);
        else if (a == "--drip-ms")
            options.dripMs = v.toInt(&ok);
        else
            return usage(err, "unknown option " + a);
        // `ok` stays true for `--file`, so only the numeric options can fail this check.
        if (!ok)
            return usage(err, "not a number: " + a + " " + v);
    }
    // Needs a port, plus exactly one of `--punches` or `--file`. Having neither (-1 and empty) or
    // both (say 5 and "a.csv") makes the two sides of `==` equal, which prints the usage.
    if (!portGiven || (punches < 0) == file.isEmpty())
        return usage(err, {});

    std::vector<qelvan::terminals::proto::AttendanceRecord> records;
    if (!file.isEmpty()) {
        QString error;
        if (!ReadPunchFile(file, records, error)) {
            err << error << '\n';
            return 1;
        }
    } else {
        records = SyntheticPunches(punches);
    }

    TerminalSimulator sim(options, std::move(records), out);
    QString error;
    if (!sim.listen(error)) {
        err << error << '\n';
        return 1;
    }
    // Port 0 picks a free port; this line tells which.
    out << "listening on 127.0.0.1:" << sim.port() << (options.udp ? " udp" : " tcp") << " machine "
        << options.machine << '\n';
    out.flush();
    return app.exec();
}
