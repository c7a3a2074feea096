#pragma once

// Every report by name: the template reports read from PrintForms (beside
// the program, the user's or the installed one), the built-in ones compiled in; the data each one binds; the
// named texts it fills.

#include "calc/work_selection.h"
#include "reports/report_dataset.h"
#include "reports/report_template.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qelvan::db {
class Database;
}

namespace qelvan::reports {

// Fills a report's datasets, and any named text of its own, over a
// selection. The organisation's header and the period's texts are there
// before it runs.
using ReportLoader
    = std::function<void(db::Database& db, const calc::WorkSelection& selection, ReportData& data)>;

// A report: what it is called, where its template is, and what reads its data.
struct ReportKind {
    const char* name; // what the command line and the commands call it
    const char* title; // the caption of its command
    const char* file; // template file name without .fr3 (built-in when builtIn)
    bool builtIn;
    ReportLoader load;
    const char* caption = ""; // memRepCaption, when the report has one
    bool firstDayOnly = false; // about the period's first day: no memTD
    bool formsPerSheet = false; // a small form: may print 2 or 4 to an A4 sheet
};

const QList<ReportKind>& ReportKinds();
// The report's name in a PDF's title and a save dialog's suggestion: its
// Persian title and period ("گزارش ... 1403-08-01 تا 1403-08-30").
QString ReportDocumentTitle(const ReportKind& kind, const calc::WorkSelection& selection);
const ReportKind* FindReportKind(const QString& name);

// The folders templates are looked for in, first first: PrintForms beside
// the program (a portable copy), in this user's data folder, in the installed
// data folder (core/program_folders.h).
QStringList TemplateFolders();
// The folder edited templates are saved in: the first of TemplateFolders().
QString TemplateFolder();
// The template file of this name found first; empty when there is none.
QString FindTemplateFile(const QString& fileName);
// Where the designer saves a template read from `path`: in place, unless it
// is an installed (or read-only) copy, whose edit goes to TemplateFolder().
QString TemplateSavePath(const QString& path);
// The template of a report: a built-in one, or the file in `folder`
// (found in TemplateFolders() when empty). Throws UserError naming a missing file.
ReportTemplate LoadReportTemplate(const ReportKind& kind, const QString& folder = {});

// The datasets and named texts of a report over a selection, plus the
// organisation's header (frxDBSazman). Throws UserError.
void LoadReportData(
    db::Database& db, const ReportKind& kind, const calc::WorkSelection& selection, ReportData& data);

// Jalali today and HH:mm now, as the reports print them.
QString TodayText();
QString NowText();

// The weekday name of a Jalali date as the hourly reports print it (eight
// characters, padded); empty for no date.
QString HourlyWeekdayName(const QString& jalaliDate);

} // namespace qelvan::reports
