/*
 * Registers the payroll page's window openers and a report-page command whose popup menu offers
 * the pay slip report or the payroll sheet. For the sheet, a save dialog supplies the path and
 * SavePayrollSheet reads the page's work selection. It then passes the building and writing of the
 * .xlsx to host.runJob, whose work returns a closure that opens the file or reports where it was
 * written.
 */
#include "payroll/ui/payroll_commands.h"

#include "core/user_error.h"
#include "forms/command_registry.h"
#include "payroll/payroll_report.h"
#include "payroll/payroll_sheet.h"
#include "payroll/ui/payroll_windows.h"
#include "reports/ui/report_commands.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QUrl>

namespace qelvan::payroll::ui {

namespace {

using forms::CommandDef;
using forms::CommandHost;
using forms::CommandPage;

constexpr const char* kPayroll = "حقوق و دستمزد";
constexpr const char* kReports = "گزارشات";

// Every opener shares the payroll page, the Commands page and the Hoghogh right; its action builds
// a fresh Window on the host's database and shows it in the host's area.
template <typename Window> CommandDef opener(const char* id, const char* caption)
{
    return {id, caption, kPayroll, CommandPage::Commands, db::Right::Hoghogh,
        [](CommandHost& host) { host.showInArea(new Window(host.database())); }, {}, false};
}

void askAndSaveSheet(CommandHost& host)
{
    QString path = QFileDialog::getSaveFileName(
        host.window(), kSheetTitle, QDir::home().filePath(kSheetFileName), "Excel (*.xlsx)");
    if (path.isEmpty())
        return;
    // The check ignores case, so "pay.XLSX" is kept as typed while "pay" becomes "pay.xlsx".
    if (!path.endsWith(".xlsx", Qt::CaseInsensitive))
        path += ".xlsx";
    SavePayrollSheet(host, path);
}

} // namespace

void SavePayrollSheet(CommandHost& host, const QString& path, bool open)
{
    calc::WorkSelection selection;
    try {
        // The selection is read before any job starts; on a UserError its text is shown and no job
        // is run.
        selection = host.workSelection();
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
        return;
    }
    // The closures keep a pointer to the host and copies of selection, path and open, because they
    // may run after this call has returned.
    CommandHost* h = &host;
    host.runJob(
        kSheetTitle, [h, selection, path, open](db::Database& db, const std::atomic<bool>&, const auto&) {
            WriteSheetXlsx(BuildPayrollSheet(db, selection), path);
            return std::function<void()>([h, path, open] {
                if (!open || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
                    h->inform(QString(kSheetWrittenMessage) + "\n" + QDir::toNativeSeparators(path));
            });
        });
}

void RegisterPayrollCommands(forms::CommandRegistry& registry)
{
    registry.add(opener<ItemsWindow>("BtnBaseDefine", "تعريف اضافات و کسور"));
    registry.add(opener<CoefficientsWindow>("BtnPublicMulti", "تعريف ضرايب"));
    registry.add(opener<PersonCoefficientsWindow>("BtnMultiPerson", "تعريف ضريب افراد"));
    registry.add(opener<AmountsWindow>("BtnAddSub", "مبالغ اضافات و کسور"));
    registry.add(opener<RatesWindow>("BtnAmountAddDiduc", "مبالغ اضافه کار و کسر کار"));
    registry.add({"Report5", "گزارش فيش حقوقي", kReports, CommandPage::Reports, std::nullopt,
        [](CommandHost& host) {
            // exec() blocks until the menu closes, so the actions' reference to host is only used
            // while this lambda's host argument is still live.
            QMenu menu(host.window());
            menu.setLayoutDirection(Qt::RightToLeft);
            menu.addAction(
                SlipReportKind().title, [&host] { reports::ui::OpenReportKind(host, SlipReportKind()); });
            menu.addAction(kSheetTitle, [&host] { askAndSaveSheet(host); });
            menu.exec(QCursor::pos());
        },
        {}, false});
}

} // namespace qelvan::payroll::ui
