#pragma once

#include "exports/text_export.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace qelvan::db {
class Database;
}

namespace qelvan::forms {
class CommandRegistry;
class CommandHost;
} // namespace qelvan::forms

namespace qelvan::exports::ui {

// The export group's commands and the two text-file commands of the report page.
void RegisterExportCommands(forms::CommandRegistry& registry);

// "خروجي فايل متني": the command's totals of the page's selection, to the
// chosen name with ".txt" appended; "عمليات انجام شد" also when cancelled.
void WriteSummaryTextCommand(forms::CommandHost& host);
// The report "گزارش مشروح فاقد کسر کار در ثبت غيبت": the per-person totals
// with their display texts; nothing is said on success or cancel.
void WriteSummaryTextReport(forms::CommandHost& host);

// The export button of a punch list: the three checks with their messages,
// the file chosen by `chooseFile` (asked only after the first two pass), the
// file written, "عمليات به اتمام رسيد". Every message goes to `inform`.
void ExportPunchList(db::Database& db, const QList<PunchItem>& punches,
    const std::function<QString()>& chooseFile, const std::function<void(const QString&)>& inform);

} // namespace qelvan::exports::ui
