#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

namespace qelvan::db {
class Database;
}

namespace qelvan::calc {

// Whom the balance commands cover: active employees, all of them, one, or
// the members of one group.
struct BalanceScope {
    enum class Kind { Everyone, Person, Group } kind = Kind::Everyone;
    int id = 0;
};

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
// month balances of the scope's employees up to the month of `toJalali`.
// One transaction.
BalanceReport ComputeLeaveBalances(db::Database& db, const BalanceScope& scope, const QString& toJalali);

// Recomputes, then records each employee's latest balance in
// Tbl_CloseMorkhasi with today's date. One transaction.
BalanceReport SettleLeave(db::Database& db, const BalanceScope& scope, const QString& toJalali);

} // namespace qelvan::calc
