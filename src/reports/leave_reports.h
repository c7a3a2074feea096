#pragma once

// The datasets of the built-in leave and mission reports.

#include "calc/work_selection.h"
#include "reports/report_dataset.h"

namespace qelvan::db {
class Database;
}

namespace qelvan::reports {

enum class LeaveReport {
    Detail, // LeaveDetail: the leave records of the period, per person
    Summary, // LeaveSummary: one numbered line per person
    Complete, // LeaveComplete: per person and kind, everyone
    Monthly, // LeaveMonthly: the from-date's month
    Yearly, // LeaveYearly: the from-date's year
    Balance, // LeaveBalance: the to-date's month
    Settlement, // LeaveSettlement: every settlement
    MissionDetail, // MissionDetail: the mission records of the period
};

// Adds the report's dataset and its named texts to `data`. Throws UserError
// when the database fails.
void LoadLeaveReport(
    db::Database& db, LeaveReport report, const calc::WorkSelection& selection, ReportData& data);

} // namespace qelvan::reports
