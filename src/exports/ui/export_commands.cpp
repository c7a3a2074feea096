/*
 * Each export command collects a work selection, either the page's own or one from the filter
 * dialog, checks what the export needs, and asks where to write. It then gives the loading and
 * writing to host.runJob as a lambda that receives the database, a stop flag and a progress
 * callback. That lambda returns a function holding whatever must follow, such as a message or
 * opening the file. A UserError met on the way is shown through host.inform, and the command stops
 * there. RegisterExportCommands ties each command id to its handler.
 */
#include "exports/ui/export_commands.h"

#include "core/file_names.h"
#include "core/user_error.h"
#include "db/database.h"
#include "exports/tnc_dbf.h"
#include "exports/ui/layout_windows.h"
#include "exports/workbook_export.h"
#include "forms/command_registry.h"
#include "forms/selection_widgets.h"
#include "reports/report_data.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace qelvan::exports::ui {

namespace {

using forms::CommandDef;
using forms::CommandHost;
using forms::CommandPage;

constexpr const char* kExports = "خروجي فايل";
constexpr const char* kDailyReports = " گزارش هاي روزانه  ";
constexpr const char* kAttendanceReports = " گزارش هاي  حضورو غياب  ";

// A UserError from resolving the page's selection is shown here, and nothing is returned, so
// callers just return.
std::optional<calc::WorkSelection> pageSelection(CommandHost& host)
{
    try {
        return host.workSelection();
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
        return std::nullopt;
    }
}

// The filter dialog's period and scope; nothing when it was cancelled.
std::optional<calc::WorkSelection> filterSelection(CommandHost& host)
{
    // The dialog starts from the host's current period, and both a rejected exec and the dialog's
    // own cancelled() flag count as cancel.
    forms::FilterDialog filter(host.database(), host.window());
    filter.prepare(host.periodFrom(), host.periodTo());
    if (filter.exec() != QDialog::Accepted || filter.cancelled())
        return std::nullopt;
    try {
        calc::WorkSelection selection = filter.selection()->resolve(host.database());
        // The host's period changes only after resolve succeeded, so a selection that fails leaves
        // the period as it was.
        host.setPeriod(filter.selection()->from(), filter.selection()->to());
        return selection;
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
        return std::nullopt;
    }
}

// The starting folder of every file dialog below.
QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// `report` picks the file caption, the data builder for the totals and whether a done message is
// shown.
void writeSummary(CommandHost& host, bool report)
{
    const auto selection = pageSelection(host);
    if (!selection)
        return;
    try {
        // Refused before the file is asked for: without a layout the file
        // would hold only empty lines.
        CheckSummaryLayoutDefined(host.database());
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
        return;
    }
    // The suffix is added to the chosen name, so the suggestion has none.
    const QString caption = report ? "گزارش مشروح کارکرد" : "خروجي فايل متني";
    const QString chosen = QFileDialog::getSaveFileName(host.window(), "ذخيره فايل متني",
        QDir(documents()).filePath(SuggestedFileName(caption, host.periodFrom(), host.periodTo())),
        "فايل متني (*.txt)");
    // On cancel the command still says done; the report says nothing.
    if (chosen.isEmpty()) {
        if (!report)
            host.inform(kSummaryDoneMessage);
        return;
    }
    // The follow-up captures the host by pointer, so the host must still exist when the returned
    // function runs.
    CommandHost* h = &host;
    host.runJob("خروجي فايل متني",
        [h, report, s = *selection, path = WithTextSuffix(chosen)](
            db::Database& db, const std::atomic<bool>&, const auto&) {
            // The same loaded totals feed either builder; only the layout of the data given to
            // WriteSummaryTextFile differs.
            const QList<reports::PersonTotals> totals = reports::LoadPersonTotals(db, s);
            WriteSummaryTextFile(
                db, path, report ? SummaryReportData(totals) : SummaryCommandData(totals), s.days);
            return std::function<void()>([h, report] {
                if (!report)
                    h->inform(kSummaryDoneMessage);
            });
        });
}

// Unlike the text export, this command takes its selection from the filter dialog, and the
// suggested name uses the selection's first and last day texts.
void exportWorkbook(CommandHost& host)
{
    const auto selection = filterSelection(host);
    if (!selection)
        return;
    try {
        // An empty layout makes the command do nothing.
        if (LoadSummaryLayout(host.database()).isEmpty())
            return;
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
        return;
    }
    const QString path = QFileDialog::getSaveFileName(host.window(), "ذخيره صفحه گسترده",
        QDir(documents())
            .filePath(
                SuggestedFileName("کارکرد", selection->days.firstText(), selection->days.lastText(), "xlsx")),
        "*.xlsx");
    if (path.isEmpty())
        return;
    host.runJob(
        "خروجي صفحه گسترده", [s = *selection, path](db::Database& db, const std::atomic<bool>&, const auto&) {
            // ExportWorkbook returns false when the layout gives no headers; only a written file
            // is opened.
            const bool written = ExportWorkbook(db, s, path);
            return std::function<void()>([written, path] {
                if (written)
                    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
            });
        });
}

void exportTnc(CommandHost& host)
{
    const auto selection = filterSelection(host);
    if (!selection)
        return;
    // The program's folder, where the package looks, when it may be written.
    QString folder = ProgramFolderIfWritable();
    // When the program's folder can't be used, the user picks one; cancelling that dialog ends the
    // command.
    if (folder.isEmpty())
        folder = QFileDialog::getExistingDirectory(
            host.window(), "پوشه فايل " + QString(kTncFileName), documents());
    if (folder.isEmpty())
        return;
    CommandHost* h = &host;
    host.runJob("خروجي حسابداري",
        [h, s = *selection, folder](db::Database& db, const std::atomic<bool>& stop, const auto& progress) {
            ExportTnc(
                db, s, folder,
                [&](int done, int total) {
                    // Progress as a whole percent: 3 of 8 gives 3*100/8 = 37. A total of 0 reports
                    // 100 and avoids dividing by zero.
                    progress(total == 0 ? 100 : done * 100 / total, QString("%1 / %2").arg(done).arg(total));
                },
                &stop);
            return std::function<void()>([h] { h->inform(kTncDoneMessage); });
        });
}

// Fills the remaining CommandDef fields the same way for every entry made here; Commands is the
// default page.
CommandDef command(const char* id, const char* caption, const char* group,
    std::function<void(CommandHost&)> run, CommandPage page = CommandPage::Commands)
{
    return {id, caption, group, page, std::nullopt, std::move(run), {}, false};
}

} // namespace

void WriteSummaryTextCommand(CommandHost& host)
{
    writeSummary(host, false);
}

void WriteSummaryTextReport(CommandHost& host)
{
    writeSummary(host, true);
}

// CheckPunchExport runs twice. The first call uses the placeholder path "-", so the list and
// layout are refused before the file dialog opens. The second call repeats the checks with the
// chosen path. Any UserError from the checks or the write goes to `inform` in place of the done
// message.
void ExportPunchList(db::Database& db, const QList<PunchItem>& punches,
    const std::function<QString()>& chooseFile, const std::function<void(const QString&)>& inform)
{
    try {
        // The list and the layout are checked before the file is asked for.
        CheckPunchExport(db, static_cast<int>(punches.size()), "-");
        const QString path = chooseFile();
        CheckPunchExport(db, static_cast<int>(punches.size()), path);
        WritePunchTextFile(db, path, punches);
        inform(kPunchesDoneMessage);
    } catch (const UserError& e) {
        inform(QString::fromStdString(e.fullText()));
    }
}

void RegisterExportCommands(forms::CommandRegistry& r)
{
    r.add(command("BtnIOFormat", kLayoutTitle, kExports,
        [](CommandHost& host) { host.showInArea(new SummaryLayoutWindow(host.database())); }));
    r.add(command("RzToolButton59", "فرمت خروجي تردد", kExports,
        [](CommandHost& host) { host.showInArea(new PunchLayoutWindow(host.database())); }));
    r.add(command("btnExcelExport", "خروجي اکسل", kExports, exportWorkbook));
    // This entry has no handler of its own and names btnExcelExport in the field that command()
    // leaves empty.
    r.add({"BtnSepidarExport", "خروجي صفحه گسترده", kExports, CommandPage::Commands, std::nullopt, nullptr,
        "btnExcelExport", false});
    r.add(command("BtnTorfenegarExport", "خروجي حسابداري", kExports, exportTnc));
    r.add(command("lblTextFileExport", "خروجي فايل متني", kDailyReports, WriteSummaryTextCommand,
        CommandPage::Reports));
    r.add(command("lblTextFileReport", "گزارش مشروح فاقد کسر کار در ثبت غيبت", kAttendanceReports,
        WriteSummaryTextReport, CommandPage::Reports));
}

} // namespace qelvan::exports::ui
