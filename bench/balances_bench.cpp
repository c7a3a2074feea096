// A leave-balance recomputation for 10,000 employees with five years of
// history (monthly allowances, whole-day and hourly leave, settlements).
//   bench_balances --db CONNSTR [--employees N]

#include "calc/leave_balances.h"
#include "calendar/jalali_day_number.h"
#include "db/batch_insert.h"
#include "db/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace qelvan;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument after `name`. When the name is missing or last, it returns the
    // fallback.
    auto argument = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const int employees = argument("--employees", "10000").toInt();
    db::Database db = db::Database::open(argument("--db", ""));
    QTextStream out(stdout);

    QElapsedTimer timer;
    timer.start();
    {
        db::Transaction tx(db);
        db::BatchInsert people(db, "IOPERSONELS",
            {"PERSONELSID", "PERSONELSCODE", "PERSONELSTARIKHESTEKHDAM", "MaxMamoryat", "ModMamoryat",
                "Maxyear", "IsActive"});
        db::BatchInsert leaves(db, "IOMORKHASI",
            {"PERSONELSID", "MORKHASIKINDID", "MAMORYATFROMDATE", "MAMORYATTODATE", "MAMORYATFROMH",
                "MAMORYATTOH", "IsHour", "Kasr"});
        db::BatchInsert closes(db, "Tbl_CloseMorkhasi", {"PERSONELSID", "YearMonth", "Minute", "Datesave"});
        // Each employee gets one person row and monthly rows for 1398/07 to 1403/06, which is 60
        // months. A whole-day leave falls on days 10 to 11 when (i+month) is divisible by 3. A
        // 30-minute hourly leave falls on day 20 when it is divisible by 4. For example, employee
        // 2 gets the whole-day leave in month 1 and the hourly leave in month 2. One settlement is
        // added for 1400/12.
        for (int i = 1; i <= employees; ++i) {
            people.add({i, QString::number(10'000'000 + i), "1398/07/01", 1040, 0, 7200, 1});
            for (int year = 1398; year <= 1403; ++year)
                for (int month = (year == 1398 ? 7 : 1); month <= (year == 1403 ? 6 : 12); ++month) {
                    const QString ym = QString("%1/%2").arg(year).arg(month, 2, 10, QChar('0'));
                    if ((i + month) % 3 == 0)
                        leaves.add({i, 1, ym + "/10", ym + "/11", "00:00", "00:00", 0, 0});
                    if ((i + month) % 4 == 0)
                        leaves.add({i, 1, ym + "/20", ym + "/20", "10:00", "12:30", 1, 30});
                }
            closes.add({i, "1400/12", 1000, "1400/12/29"});
        }
        // All three inserters are flushed before the commit, so rows still batched are written
        // inside the transaction.
        people.flush();
        leaves.flush();
        closes.flush();
        tx.commit();
        out << employees << " employees and " << leaves.written() << " leave records written in "
            << timer.elapsed() << " ms\n";
    }
    timer.restart();
    // The selection is the single day 1403/06/31, the last day of the generated history. The timer
    // now measures only the recomputation.
    const int32_t to = calc::ParseDay("1403/06/31");
    const calc::BalanceReport report
        = calc::ComputeLeaveBalances(db, calc::ResolveSelection(db, calc::DayRange{to, to}, {}));
    out << "recomputation: " << report.persons << " employees, " << report.rows << " monthly balances in "
        << timer.elapsed() << " ms\n";
    return 0;
}
