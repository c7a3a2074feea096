// Importing a terminal log file of one million punches (layout E): lines read
// per second, punches stored per second into an empty database and again
// into the full one (all duplicates), beside the floor: inserting the same
// rows into a fresh database with no checks.
//   bench_import --db CONNSTR --floor-db CONNSTR [--punches N]

#include "db/batch_insert.h"
#include "db/database.h"
#include "punch_log.h"
#include "punches/log_reader.h"
#include "punches/punch_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <sys/resource.h>

#include <string>

using namespace qelvan;

namespace {

QString argument(const QStringList& args, const QString& name, const QString& fallback = {})
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    const int count = argument(args, "--punches", "1000000").toInt();
    std::string file = bench::PunchLogFile(count);

    QElapsedTimer timer;
    timer.start();
    punches::LogReadResult read = punches::ReadLog(file, punches::LogLayout::E, punches::MarkerCards{});
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    // The import keeps the parsed rows, not the file's text.
    std::string().swap(file);
    out << "read:   " << read.rows.size() << " lines in " << readSeconds
        << " s = " << static_cast<qint64>(read.rows.size() / readSeconds) << " lines/s\n";

    punches::StoreRequest request;
    const size_t lines = read.rows.size();
    request.punches = std::move(read.rows);
    {
        // Closed before the floor, which is not part of the import's memory.
        db::Database db = db::Database::open(argument(args, "--db"));
        const std::atomic<bool> never{false};
        for (const char* pass : {"store into empty", "store again (duplicates)"}) {
            timer.restart();
            const punches::StoreResult r = punches::StorePunches(db, request, never);
            const double s = timer.nsecsElapsed() / 1e9;
            out << pass << ": " << r.stored << " stored, " << r.duplicates << " duplicates in " << s
                << " s = " << static_cast<qint64>(lines / s) << " punches/s\n";
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << "peak memory of the import: " << usage.ru_maxrss / 1024 << " MB\n";

    db::Database floor = db::Database::open(argument(args, "--floor-db"));
    timer.restart();
    {
        db::Transaction tx(floor);
        db::BatchInsert insert(
            floor, "IOFILERECORD", {"CARDNO", "IOMDATE", "IOSDATE", "IOTIME", "SETIOMODE"});
        for (const punches::Punch& p : request.punches)
            insert.add({QString::fromStdString(p.card), floor.dateTimeParam(p.dateTime()),
                QString::fromStdString(p.dateText()), QString::fromStdString(p.timeText()),
                punches::StoredKind(p.kind)});
        insert.flush();
        tx.commit();
    }
    const double s = timer.nsecsElapsed() / 1e9;
    out << "floor:  " << lines << " inserted in " << s << " s = " << static_cast<qint64>(lines / s)
        << " punches/s\n";
    return 0;
}
