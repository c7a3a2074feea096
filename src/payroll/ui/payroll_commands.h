#pragma once

#include <QString>

namespace qelvan::forms {
class CommandHost;
class CommandRegistry;
} // namespace qelvan::forms

namespace qelvan::payroll::ui {

// The payroll windows and the payroll sheet of the report page.
void RegisterPayrollCommands(forms::CommandRegistry& registry);

// Builds the payroll sheet of the page's selection into `path` (.xlsx) off
// the window thread, then opens it in the desktop's spreadsheet program
// unless `open` is false.
void SavePayrollSheet(forms::CommandHost& host, const QString& path, bool open = true);

} // namespace qelvan::payroll::ui
