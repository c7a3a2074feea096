#pragma once

#include "calc/work_selection.h"

#include <atomic>

namespace qelvan::db {
class Database;
}

namespace qelvan::calc {

// Fills the leave and mission summary columns of IOFILEREPORT for the days
// of the range and the scope's employees from the leave and mission records:
// the daily flags of entitled, sick and unpaid leave and of missions, and the
// hourly leave and mission durations. Rows outside the range and the scope
// keep what they hold. Runs inside the caller's transaction when there is one
// (a calculation run), else in its own. Returns false, having written nothing
// that outlives the transaction, when `stop` is set between its statements.
bool CalMorkhasiMamooriat(db::Database& db, const DayRange& days, const PersonScope& scope,
    const std::atomic<bool>* stop = nullptr);

} // namespace qelvan::calc
