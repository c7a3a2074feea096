#pragma once

#include "calc/work_selection.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

namespace qelvan::db {
class Database;
}

namespace qelvan::calc {

struct BalanceReport {
    QStringList warnings; // one line per employee that could not be computed
    int persons = 0;
    int64_t rows = 0;
    int settled = 0;
};

inline constexpr const char* kNoHireDateWarning = "    تاريخ شروع به کار وارد نشده است";
inline constexpr const char* kConfirmMessage = "آيا مطمئن هستيد؟";
inline constexpr const char* kBalancesDoneMessage = "محاسبات انجام شد";

// Rebuilds Tbl_BaghiMorkhasi: every stored balance goes, then the month-by-
// month balances of the scope's employees whose IsActive is set, up to the
// month of the selection's last day (its first day is not used). One
// transaction.
BalanceReport ComputeLeaveBalances(db::Database& db, const WorkSelection& selection);

// Recomputes, then records each employee's latest balance in
// Tbl_CloseMorkhasi with today's date. One transaction.
BalanceReport SettleLeave(db::Database& db, const WorkSelection& selection);

} // namespace qelvan::calc
