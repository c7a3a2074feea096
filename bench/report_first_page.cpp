// Every report of the catalogue, and the payroll slips, in the preview over a
// period: how long until the first page shows, how long until every page is
// laid out, and how many pages.
//   QT_QPA_PLATFORM=offscreen bench_report_first_page --db CONNSTR --from D --to D [--only NAME]

#include "db/database.h"
#include "payroll/payroll_report.h"
#include "reports/report_catalogue.h"
#include "reports/ui/report_preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

using namespace qelvan;

// Each report kind below is timed by building a preview over one shared selection, running the
// event loop until the preview finishes, and printing one row of times and the page count.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the word after a flag, or the fallback when the flag is absent or is the last
    // argument; for example, a trailing "--only" with nothing after it gives "".
    auto argument = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const db::Endpoint endpoint = db::Endpoint::parse(argument("--db", ""));
    db::Database database = db::Database::open(endpoint);
    // The period is resolved once, before any timing starts, and every preview reuses it; without
    // --from/--to the defaults span 1403/07/01 to 1403/07/30.
    const calc::WorkSelection selection = calc::ResolveSelection(database, argument("--from", "1403/07/01"),
        argument("--to", "1403/07/30"), calc::PersonScope::everyone());
    const QString only = argument("--only", "");
    QList<reports::ReportKind> kinds = reports::ReportKinds();
    // The payroll slip is appended after the catalogue's kinds, so it is timed last and can be
    // picked with --only by its name like the others.
    kinds << payroll::SlipReportKind();
    QTextStream out(stdout);
    // A negative field width left-aligns the report name in 24 columns, while the numbers are
    // right-aligned in their columns.
    out << QString("%1 %2 %3 %4\n").arg("report", -24).arg("first_ms", 9).arg("all_ms", 9).arg("pages", 7);
    for (const reports::ReportKind& kind : kinds) {
        if (!only.isEmpty() && only != QLatin1String(kind.name))
            continue;
        QElapsedTimer clock;
        // The clock starts before the preview is constructed, so construction counts toward both
        // first_ms and all_ms.
        clock.start();
        qint64 first = -1;
        reports::ui::ReportPreview preview(endpoint, kind, reports::LoadReportTemplate(kind), selection);
        QEventLoop wait;
        QObject::connect(&preview, &reports::ui::ReportPreview::finished, &wait, &QEventLoop::quit);
        QTimer poll;
        // The poll only fires while the event loop runs, so first_ms has a granularity of about 5
        // ms.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (first < 0 && preview.pageCount() > 0)
                first = clock.elapsed();
        });
        poll.start(5);
        // The loop is entered only while the preview reports itself busy; otherwise the time is
        // taken at once.
        if (preview.busy())
            wait.exec();
        const qint64 all = clock.elapsed();
        // When the poll never saw a page, because there was no wait or the work ended between
        // ticks, first_ms is reported as equal to all_ms.
        if (first < 0)
            first = all;
        out << QString("%1 %2 %3 %4\n")
                   .arg(kind.name, -24)
                   .arg(first, 9)
                   .arg(all, 9)
                   .arg(preview.pageCount(), 7);
        // Flushing after each row shows every result as soon as its report ends.
        out.flush();
    }
    return 0;
}
