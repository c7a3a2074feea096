// The payroll sheet of a month for 10,000 employees with ten items each:
// the slip computation, the sheet, the workbook and the CSV, with peak
// memory; on SQLite beside a floor that reads the same rows and sums the
// same amounts through sqlite3 alone. Then the slips to PDF beside the floor
// of drawing their texts alone (pdf_floor.h).
//   bench_payroll --db CONNSTR [--employees N] [--out DIR]

#include "pdf_floor.h"

#include "calc/work_selection.h"
#include "calendar/date_time_value.h"
#include "calendar/jalali_day_number.h"
#include "core/money.h"
#include "db/batch_insert.h"
#include "db/database.h"
#include "payroll/payroll_report.h"
#include "payroll/payroll_sheet.h"
#include "payroll/payroll_slip.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

#include <sqlite3.h>

#include <unordered_map>

#ifdef __linux__
#include <sys/resource.h>
#endif

using namespace qelvan;

namespace {

// ru_maxrss is in kilobytes on Linux, and main divides it by 1024 to print MiB. On other systems
// this returns 0.
long peakKilobytes()
{
#ifdef __linux__
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return 0;
#endif
}

// The same work without Qt or the program's types: read the amounts, the
// rates and the month's minutes, price them in integer ten-thousandths, and
// sum per person.
long long sqliteFloor(const QString& file, double from, double to, qint64& total)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    // Opens the benchmark's own SQLite file again, read-only, on a separate sqlite3 connection, so
    // none of the program's database layer takes part.
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    struct Sums {
        long long working = 0, over = 0, days = 0;
    };
    std::unordered_map<int, Sums> minutes;
    sqlite3_stmt* s = nullptr;
    // Times are stored as fractions of a day: ×1440 gives minutes, and the tiny addend stops
    // truncation from losing one. For example, 480/1440 can read back as 479.9999…, which would
    // CAST to 479 without it. The MDate range is half-open, and SUM(IsKarkard) counts the worked
    // days.
    sqlite3_prepare_v2(db,
        "SELECT PersonID, SUM(CAST(COALESCE(Working, 0) * 1440 + 0.000001 AS INTEGER)), "
        "SUM(CAST(COALESCE(OverTimeAll, 0) * 1440 + 0.000001 AS INTEGER)), SUM(IsKarkard) FROM IOFILEREPORT "
        "WHERE MDate >= ? AND MDate < ? GROUP BY PersonID",
        -1, &s, nullptr);
    sqlite3_bind_double(s, 1, from);
    sqlite3_bind_double(s, 2, to);
    while (sqlite3_step(s) == SQLITE_ROW)
        minutes[sqlite3_column_int(s, 0)]
            = {sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2), sqlite3_column_int64(s, 3)};
    sqlite3_finalize(s);
    std::unordered_map<int, long long> pay;
    // Amounts are read as text and parsed, then scaled by 10,000 and rounded. For example,
    // "101001.5" becomes 1,010,015,000 ten-thousandths.
    sqlite3_prepare_v2(db,
        "SELECT M.IOPERSONELSId, CAST(M.Mablagh AS VARCHAR(40)), M.NesbatKarkard, T.Type FROM "
        "FHEzafatMablagh M "
        "JOIN FHEzafatKosor T ON T.id = M.FHEzafatKosorId",
        -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int person = sqlite3_column_int(s, 0);
        const long long units = static_cast<long long>(std::llround(
            std::strtod(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), nullptr) * 10000));
        // A person with no result rows gets zero sums inserted here, so their per-day and per-hour
        // items price to 0.
        const Sums& m = minutes[person];
        const int mode = sqlite3_column_int(s, 2);
        // Mode 1 is priced per worked day and mode 2 per hour of Working, rounded half up; any
        // other mode is a fixed amount. For example, 10,000 units with 450 minutes gives
        // (4,500,000 + 30) / 60 = 75,000.
        const long long scaled = mode == 1 ? units * m.days
            : mode == 2                    ? (units * m.working + 30) / 60
                                           : units;
        // Items of type 1 add to the pay, and every other type subtracts.
        pay[person] += sqlite3_column_int(s, 3) == 1 ? scaled : -scaled;
    }
    sqlite3_finalize(s);
    // Each person's MablaghEzafekar is priced the same way and multiplied by that person's summed
    // overtime minutes.
    sqlite3_prepare_v2(db, "SELECT IOPERSONELSId, CAST(MablaghEzafekar AS VARCHAR(40)) FROM FHMablagahConst",
        -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int person = sqlite3_column_int(s, 0);
        pay[person]
            += static_cast<long long>(std::llround(
                   std::strtod(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), nullptr) * 10000))
            * minutes[person].over;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    // total is the sum over all persons, in ten-thousandths. The returned milliseconds cover
    // opening, all three queries and closing.
    total = 0;
    for (const auto& [person, units] : pay)
        total += units;
    return timer.elapsed();
}

} // namespace

int main(int argc, char* argv[])
{
    // QGuiApplication needs a platform plugin for fonts and PDF painting. Without a value from the
    // caller, offscreen lets it run with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument after name, or fallback when name is missing or is the last argument.
    auto argument = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const int employees = argument("--employees", "10000").toInt();
    const QDir out(argument("--out", QDir::tempPath()));
    db::Database db = db::Database::open(argument("--db", ""));
    QTextStream log(stdout);
    const int32_t first = *EncodeJalaliDay(1403, 7, 1);
    constexpr int kDays = 30;
    constexpr int kItems = 10;

    QElapsedTimer timer;
    timer.start();
    {
        // All seed data goes in under one transaction, and its time is reported apart from the
        // payroll phases.
        db::Transaction tx(db);
        db::BatchInsert people(
            db, "IOPERSONELS", {"PERSONELSID", "PERSONELSCODE", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES"});
        db::BatchInsert items(db, "FHEzafatKosor", {"id", "Name", "Type"});
        db::BatchInsert amounts(
            db, "FHEzafatMablagh", {"IOPERSONELSId", "FHEzafatKosorId", "Mablagh", "NesbatKarkard"});
        db::BatchInsert rates(db, "FHMablagahConst", {"IOPERSONELSId", "MablaghEzafekar", "MablaghKasrkar"});
        db::BatchInsert days(db, "IOFILEREPORT",
            {"PersonID", "CardNo", "MDate", "Working", "OverTimeAll", "UnderTimeAll", "IsKarkard"});
        // Items 1–8 have type 1 and items 9–10 type 2, which the floor adds and subtracts
        // respectively.
        for (int k = 1; k <= kItems; ++k)
            items.add({k, QString("عنوان %1").arg(k), k <= 8 ? 1 : 2});
        for (int i = 1; i <= employees; ++i) {
            const QString code = QString("%1").arg(i, 8, 10, QChar('0'));
            people.add({i, code, "نام", QString("نفر %1").arg(i)});
            for (int k = 1; k <= kItems; ++k)
                amounts.add({i, k, QString::number(100'000 + 1'000 * k + i % 97) + ".5", k % 3});
            rates.add({i, "1000", "800"});
            for (int d = 0; d < kDays; ++d)
                days.add({i, code, db.dateTimeParam(DayNumberToDateTime(first + d)),
                    db.dateTimeParam((480 + (i + d) % 30) / 1440.0), db.dateTimeParam((d % 5) * 15 / 1440.0),
                    db.dateTimeParam((d % 7) * 10 / 1440.0), d % 7 == 6 ? 0 : 1});
        }
        // Every buffered batch is written before the two FHZarib rows and the commit.
        people.flush();
        items.flush();
        amounts.flush();
        rates.flush();
        days.flush();
        db.exec("INSERT INTO FHZarib (Name, Type, FHEzafatKosorId, Darsad) VALUES ('ضريب 1', 1, 1, 7)");
        db.exec("INSERT INTO FHZarib (Name, Type, FHEzafatKosorId, Darsad) VALUES ('ضريب 2', 2, 9, 7)");
        tx.commit();
    }
    log << employees << " employees, " << employees * kItems << " amounts and " << employees * kDays
        << " result rows written in " << timer.elapsed() << " ms\n";

    // The selection covers all persons for the 30 seeded days, first through first + 29.
    const calc::WorkSelection month
        = calc::ResolveSelection(db, {first, first + kDays - 1}, calc::PersonScope::everyone());
    // Each phase is timed on its own by restarting the one timer, so the printed milliseconds do
    // not overlap.
    timer.restart();
    const payroll::SlipData slips = payroll::ComputeSlips(db, month);
    const qint64 computed = timer.elapsed();
    timer.restart();
    const payroll::PayrollSheet sheet = payroll::BuildPayrollSheet(db, slips);
    const qint64 built = timer.elapsed();
    timer.restart();
    payroll::WriteSheetXlsx(sheet, out.filePath("payroll-bench.xlsx"));
    const qint64 workbook = timer.elapsed();
    timer.restart();
    payroll::WriteSheetCsv(sheet, out.filePath("payroll-bench.csv"));
    const qint64 csv = timer.elapsed();
    // Sums every slip's Hoghogh_, printed to four decimals.
    Money payable;
    for (const payroll::SlipMaster& m : slips.masters)
        payable += m.Hoghogh_;
    log << "slips: " << slips.masters.size() << " masters, " << slips.details.size() << " detail rows in "
        << computed << " ms\n"
        << "sheet: " << sheet.rows.size() << " rows × " << sheet.columns.size() << " columns in " << built
        << " ms\n"
        << "workbook: " << workbook << " ms, CSV: " << csv << " ms\n"
        << "payable total: " << QString::fromStdString(payable.format(4)) << '\n'
        << "peak memory: " << peakKilobytes() / 1024 << " MiB\n";
    // The floor reads the database file directly through sqlite3, so it only runs when the engine
    // is SQLite.
    if (db.endpoint().engine == db::Engine::SQLite) {
        qint64 floorTotal = 0;
        // The upper bound is the start of the day after the month, which the half-open MDate test
        // excludes.
        const long long floor = sqliteFloor(db.endpoint().dataSource, DayNumberToDateTime(first),
            DayNumberToDateTime(first + kDays), floorTotal);
        log << "floor (sqlite3, the same rows priced and summed): " << floor << " ms\n";
    }
    log.flush();
    // Fonts are loaded before either PDF is drawn, so neither side pays the first load.
    bench::WarmFonts();
    // One page per sheet and no page per person, written into the output folder.
    bench::ReportPdfBesideFloor(db, payroll::SlipReportKind(), month, {1, false, out.path()}, log);
    return 0;
}
