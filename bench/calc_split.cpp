// One calculation run of a period in-process, with where its time went:
// loading, computing (models, pairing, the days) and storing (delete, write,
// commit), and the rows written.
//   bench_calc_split --db CONNSTR --from YYYY/MM/DD --to YYYY/MM/DD

#include "calc/calculation_run.h"
#include "db/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace qelvan;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto value = [&](const QString& name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    db::Database db = db::Database::open(value("--db"));
    QElapsedTimer timer;
    timer.start();
    calc::RunRequest request;
    request.selection
        = calc::ResolveSelection(db, value("--from"), value("--to"), calc::PersonScope::everyone());
    const std::atomic<bool> never{false};
    const calc::RunReport r = calc::CalculatePersons(db, request, never);
    QTextStream(stdout) << QString("rows %1 total %2 s load %3 s compute %4 s store %5 s\n")
                               .arg(r.rows)
                               .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 2)
                               .arg(r.loadSeconds, 0, 'f', 2)
                               .arg(r.computeSeconds, 0, 'f', 2)
                               .arg(r.storeSeconds, 0, 'f', 2);
    return 0;
}
