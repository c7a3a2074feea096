/*
 * Registers the report commands and runs them against the command host. Each catalogue report gets
 * a menu-only command that opens it in a ReportPreview over the host's work selection. The report
 * page's buttons pop up menus built from the Panel table, and another button writes the attendance
 * sheet as a background job. Opening a report that is not built in records its template file in
 * lastTemplate, which the designer command then opens without asking for a file.
 */
#include "reports/ui/report_commands.h"

#include "core/file_names.h"
#include "core/user_error.h"
#include "db/database.h"
#include "forms/command_registry.h"
#include "reports/attendance_sheet.h"
#include "reports/report_catalogue.h"
#include "reports/ui/report_preview.h"
#include "reports/ui/template_designer.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace qelvan::reports::ui {

namespace {

using forms::CommandDef;
using forms::CommandHost;
using forms::CommandPage;

constexpr const char* kReportsGroup = "گزارشات";

// The report page's buttons and the reports each one offers.
struct Panel {
    const char* id;
    const char* caption;
    // An empty name adds a section heading to the menu instead of an item; every other name is
    // looked up with FindReportKind when the menu opens.
    std::vector<const char*> reports; // catalogue names; "" separates
};

// Built on the first call and kept for the program's life, so the Panel pointers captured by the
// registered commands keep pointing at it.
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

// The template file the last report was read from: what the designer opens.
QString& lastTemplate()
{
    // OpenReportKind and designTemplates set it, and designTemplates reads it; it stays empty
    // until one of them does.
    static QString path;
    return path;
}

// The folder the designer's file dialog opens: the first that holds templates.
QString browseFolder()
{
    // The first folder in TemplateFolders' order that holds a .fr3 file wins; when none does,
    // TemplateFolder is used.
    for (const QString& folder : TemplateFolders())
        if (!QDir(folder).entryList({"*.fr3"}, QDir::Files).isEmpty())
            return folder;
    return TemplateFolder();
}

// The designer on the last loaded template, or on one the user picks.
void designTemplates(CommandHost& host)
{
    QString path = lastTemplate();
    if (path.isEmpty())
        path = QFileDialog::getOpenFileName(host.window(), "طراحي فرم هاي گزارش", browseFolder(), "*.fr3");
    if (path.isEmpty())
        return;
    ReportTemplate report;
    try {
        report = LoadTemplateFile(path);
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
        return;
    }
    // The preview reads the report whose template this is, over the page's selection.
    const ReportKind* kind = nullptr;
    for (const ReportKind& k : ReportKinds())
        if (!k.builtIn && QFileInfo(path).completeBaseName() == QLatin1String(k.file) && !kind)
            kind = &k;
    std::function<void(const ReportTemplate&)> preview;
    if (kind)
        preview = [&host, kind](const ReportTemplate& edited) {
            // The selection is read again on each preview, so the page's current choice is used; a
            // UserError is shown by the host instead of reaching the designer.
            try {
                const calc::WorkSelection selection = host.workSelection();
                // Parented to whatever modal window is showing at that moment, such as the
                // designer, so the preview opens above it.
                QDialog dialog(QApplication::activeModalWidget());
                dialog.setWindowTitle(kind->title);
                dialog.resize(1100, 800);
                auto* layout = new QVBoxLayout(&dialog);
                layout->addWidget(new ReportPreview(host.database().endpoint(), *kind, edited, selection));
                dialog.exec();
            } catch (const UserError& e) {
                host.inform(QString::fromStdString(e.fullText()));
            }
        };
    // An installed template is read where it is but saved in the user's folder.
    const QString savePath = TemplateSavePath(path);
    TemplateDesigner designer(savePath, std::move(report), preview, host.window());
    designer.exec();
    // When a file exists at the save path, the next design opens that user copy rather than the
    // installed one.
    if (QFileInfo::exists(savePath))
        lastTemplate() = savePath;
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString commandId(const ReportKind& kind)
{
    // For example, a kind named leave-detail gets the id Report_leave-detail.
    return QString("Report_") + kind.name;
}

void writeSheet(CommandHost& host)
{
    // The spreadsheet programs of today open .xlsx; the tab-separated .xls
    // stays for those that read it.
    QString path = QFileDialog::getSaveFileName(host.window(), "خروجي اکسل",
        QDir(documentsFolder())
            .filePath(SuggestedFileName("خروجي اکسل", host.periodFrom(), host.periodTo(), "xlsx")),
        "کاربرگ اکسل (*.xlsx);;متن جدا شده با TAB (*.xls)");
    if (path.isEmpty())
        return;
    // The selection is read here and copied into the job's lambda, so a failure is shown before
    // any job starts.
    calc::WorkSelection selection;
    try {
        selection = host.workSelection();
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
        return;
    }
    CommandHost* h = &host;
    // The job writes through the Database it is given and returns a function that tells the user
    // through the host pointer.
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
    // A UserError from the selection, the template or the preview is shown as a message, and
    // nothing is opened.
    try {
        const calc::WorkSelection selection = host.workSelection();
        ReportTemplate report = LoadReportTemplate(kind);
        // Lets the designer command open the template this report was read from.
        if (!kind.builtIn)
            lastTemplate() = FindTemplateFile(QString(kind.file) + ".fr3");
        auto* preview = new ReportPreview(host.database().endpoint(), kind, std::move(report), selection);
        host.showInArea(preview);
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
    }
}

void RegisterReportCommands(forms::CommandRegistry& registry)
{
    // Every report as a menu item, so that each has an id of its own.
    for (const ReportKind& kind : ReportKinds()) {
        // Copied so that each lambda holds the name itself rather than a pointer into the
        // catalogue.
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
                    // The empty entry puts a section heading before the names that follow it.
                    if (name[0] == '\0') {
                        menu.addSection("گزارشات مدرسه");
                        continue;
                    }
                    const ReportKind* kind = FindReportKind(name);
                    // menu.exec below blocks while the menu shows, so the host reference captured
                    // here is used within this call.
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
    registry.add({"BtnEditForms", "طراحي فرم هاي گزارش", "تنظيمات", CommandPage::Commands, std::nullopt,
        designTemplates, {}, false});
    registry.add({"Report_attendance-tsv", "گزارش مشروح کارکرد پرسنل (خروجي اکسل)", kReportsGroup,
        CommandPage::MenuOnly, std::nullopt, writeSheet, {}, false});
}

} // namespace qelvan::reports::ui
