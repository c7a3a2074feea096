// One report of the catalogue, or the payroll slips, written to PDF the way
// `qelvan-cli report` and `qelvan-cli payroll --out FILE.pdf` write it:
// reading, laying out and drawing timed apart, with the run's peak memory;
// then the floor, the same texts drawn into a PDF with QPainter alone, with
// its own time and peak.
//   bench_report_pdf --db CONNSTR --from D --to D --report NAME [--page-per-person] [--per-page 1|2|4]
//                    [--out DIR]
// NAME FishH is the payroll slip.

#include "pdf_floor.h"

#include "payroll/payroll_report.h"

#include <QGuiApplication>

using namespace qelvan;

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto argument = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    QTextStream out(stdout);
    const QString name = argument("--report", "");
    const reports::ReportKind* kind = name == QLatin1String(payroll::SlipReportKind().name)
        ? &payroll::SlipReportKind()
        : reports::FindReportKind(name);
    if (!kind) {
        out << "bench_report_pdf --db CONNSTR --from D --to D --report NAME [--page-per-person] "
               "[--per-page 1|2|4] [--out DIR]\n";
        return 2;
    }
    bench::WarmFonts();
    db::Database database = db::Database::open(argument("--db", ""));
    const calc::WorkSelection selection = calc::ResolveSelection(database, argument("--from", "1403/07/01"),
        argument("--to", "1403/07/30"), calc::PersonScope::everyone());
    bench::ReportPdfBesideFloor(database, *kind, selection,
        {argument("--per-page", "1").toInt(), args.contains("--page-per-person"),
            argument("--out", QDir::tempPath())},
        out);
    return 0;
}
