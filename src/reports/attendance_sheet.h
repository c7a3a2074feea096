#pragma once

#include "calc/work_selection.h"

#include <QString>

namespace qelvan::db {
class Database;
}

namespace qelvan::reports {

inline constexpr const char* kSheetWrittenMessage = "عمليات به پايان رسيد";
inline constexpr const char* kNoCalculatedDaysMessage
    = "در بازه و افراد انتخاب شده روز محاسبه شده اي نيست؛ ابتدا محاسبه کارکرد را اجرا کنيد";

// The day rows of the selection as a tab-separated sheet for spreadsheet
// programs, in the Windows Arabic code page with CR LF line ends: per person
// a line with the card and name, a caption line, then one line per day. A
// cell a spreadsheet would take for a formula is written as text, and tabs
// and line ends inside a cell as spaces (TabSeparatedCell); the file is the
// owner's alone. A name ending in .xlsx gets the same rows as a workbook.
// The file appears whole or not at all: it is written beside the target and
// renamed over it when complete. Returns the number of day rows; throws
// UserError, and with kNoCalculatedDaysMessage when no day is calculated
// (no file is written then).
int WriteAttendanceSheet(db::Database& db, const calc::WorkSelection& selection, const QString& path);

} // namespace qelvan::reports
