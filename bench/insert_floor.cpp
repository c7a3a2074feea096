// The floor of a calculation run: inserting the same number of IOFILEREPORT
// rows into the same engine, with the same batched statements, in one
// transaction, and nothing else.
//   bench_insert_floor --db CONNSTR --rows N

#include "calc/result_store.h"
#include "db/batch_insert.h"
#include "db/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype dbAt = args.indexOf("--db");
    const qsizetype rowsAt = args.indexOf("--rows");
    if (dbAt < 0 || rowsAt < 0 || dbAt + 1 >= args.size() || rowsAt + 1 >= args.size()) {
        QTextStream(stderr) << "bench_insert_floor --db CONNSTR --rows N\n";
        return 2;
    }
    const qint64 rows = args[rowsAt + 1].toLongLong();
    qelvan::db::Database db = qelvan::db::Database::open(args[dbAt + 1]);
    qelvan::calc::ResultRow sample;
    sample.CardNo = "00001001";
    sample.FullName = "نام نام خانوادگي";
    sample.Date = "1403/07/01";
    sample.DayName = "شنبه";
    sample.InOut[0] = 8 * 3'600'000;
    sample.InOut[1] = 16 * 3'600'000;
    sample.Working = 7 * 3'600'000;
    sample.Hozor = 8 * 3'600'000;
    QElapsedTimer timer;
    timer.start();
    db.exec("DELETE FROM IOFILEREPORT");
    {
        qelvan::db::Transaction tx(db);
        qelvan::db::BatchInsert insert(db, "IOFILEREPORT", qelvan::calc::ResultColumns());
        const QVariantList values = qelvan::calc::ResultValues(db, sample);
        for (qint64 i = 0; i < rows; ++i) {
            QVariantList row = values;
            row[0] = static_cast<int>(i / 31 + 1);
            insert.add(row);
        }
        insert.flush();
        tx.commit();
    }
    QTextStream(stdout) << rows << " rows in " << timer.elapsed() << " ms\n";
    return 0;
}
