#pragma once

#include <QString>

namespace qelvan::reports {
struct ReportKind;
}

namespace qelvan::forms {
class CommandHost;
class CommandRegistry;
} // namespace qelvan::forms

namespace qelvan::reports::ui {

// The report page's attendance, daily and traffic reports and the
// spreadsheet report, and one menu command per report.
void RegisterReportCommands(forms::CommandRegistry& registry);

// Opens the preview of a report (by its name in the catalogue) over the
// page's selection; says which template file is missing.
void OpenReport(forms::CommandHost& host, const QString& name);
void OpenReportKind(forms::CommandHost& host, const ReportKind& kind);

} // namespace qelvan::reports::ui
