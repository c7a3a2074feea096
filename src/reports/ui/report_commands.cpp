#include "reports/ui/report_commands.h"

#include "core/user_error.h"
#include "db/database.h"
#include "reports/attendance_sheet.h"
#include "reports/report_catalogue.h"
#include "reports/ui/report_preview.h"
#include "shell/ui/command_registry.h"

#include <QCursor>
#include <QFileDialog>
#include <QMenu>

namespace qelvan::reports::ui {

namespace {

using shell::ui::CommandDef;
using shell::ui::CommandHost;
using shell::ui::CommandPage;

constexpr const char* kReportsGroup = "گزارشات";

// The report page's buttons and the reports each one offers.
struct Panel {
    const char* id;
    const char* caption;
    std::vector<const char*> reports; // catalogue names; "" separates
};

const std::vector<Panel>& panels()
{
    static const std::vector<Panel> all = {
        {"Report0", "گزارش هاي روزانه",
            {"IOHazerin", "IOHazerin-absent", "IOHazerin-late", "IODailyKarkard", "", "IODailyKarkard2"}},
        {"Report1", "گزارش هاي  حضورو غياب",
            {"IOPersonKarkard", "IOPersonKarkardTaf", "IOSUMPersonKarkard", "presence-status"}},
        {"Report2", "گزارش تردد",
            {"IOPersonTraffic", "hourly-total", "hourly-detail", "hourly-consecutive", "hourly-limited"}},
        {"Report3", "گزارش مرخصي ها",
            {"IOPersonMorkhasi", "leave-detail", "leave-summary", "leave-complete", "leave-monthly",
                "leave-yearly", "leave-balance", "leave-settlement"}},
        {"Report4", "گزارش ماموريت", {"mission-detail", "IOPersonMamoriat"}},
    };
    return all;
}

QString commandId(const ReportKind& kind)
{
    return QString("Report_") + kind.name;
}

void writeSheet(CommandHost& host)
{
    QString path = QFileDialog::getSaveFileName(host.window(), "خروجي اکسل", {}, "*.xls");
    if (path.isEmpty())
        return;
    calc::WorkSelection selection;
    try {
        selection = host.workSelection();
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
        return;
    }
    CommandHost* h = &host;
    host.runJob("خروجي اکسل", [h, selection, path](db::Database& db, const std::atomic<bool>&, const auto&) {
        WriteAttendanceSheet(db, selection, path);
        return std::function<void()>([h] { h->inform(kSheetWrittenMessage); });
    });
}

} // namespace

void OpenReport(CommandHost& host, const QString& name)
{
    if (const ReportKind* kind = FindReportKind(name))
        OpenReportKind(host, *kind);
}

void OpenReportKind(CommandHost& host, const ReportKind& kind)
{
    try {
        const calc::WorkSelection selection = host.workSelection();
        ReportTemplate report = LoadReportTemplate(kind);
        auto* preview = new ReportPreview(host.database().endpoint(), kind, std::move(report), selection);
        host.showInArea(preview);
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
    }
}

void RegisterReportCommands(shell::ui::CommandRegistry& registry)
{
    // Every report as a menu item, so that each has an id of its own.
    for (const ReportKind& kind : ReportKinds()) {
        const QString name = kind.name;
        registry.add({commandId(kind), kind.title, kReportsGroup, CommandPage::MenuOnly, std::nullopt,
            [name](CommandHost& host) { OpenReport(host, name); }, {}, false});
    }
    for (const Panel& panel : panels()) {
        const Panel* p = &panel;
        registry.add({panel.id, panel.caption, kReportsGroup, CommandPage::Reports, std::nullopt,
            [p](CommandHost& host) {
                QMenu menu(host.window());
                menu.setLayoutDirection(Qt::RightToLeft);
                for (const char* name : p->reports) {
                    if (name[0] == '\0') {
                        menu.addSection("گزارشات مدرسه");
                        continue;
                    }
                    const ReportKind* kind = FindReportKind(name);
                    menu.addAction(kind->title, [&host, name] { OpenReport(host, name); });
                }
                menu.exec(QCursor::pos());
            },
            {}, false});
    }
    registry.add({"Report7", "خروجي اکسل", kReportsGroup, CommandPage::Reports, std::nullopt,
        [](CommandHost& host) {
            QMenu menu(host.window());
            menu.setLayoutDirection(Qt::RightToLeft);
            menu.addAction("گزارش مشروح کارکرد پرسنل", [&host] { writeSheet(host); });
            menu.exec(QCursor::pos());
        },
        {}, false});
    registry.add({"Report_attendance-tsv", "گزارش مشروح کارکرد پرسنل (خروجي اکسل)", kReportsGroup,
        CommandPage::MenuOnly, std::nullopt, writeSheet, {}, false});
}

} // namespace qelvan::reports::ui
