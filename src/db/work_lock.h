#pragma once

#include <chrono>

namespace qelvan::db {

class Database;

// Runs that must not overlap, whichever process or connection starts them:
// two of one kind would each read what the other is about to write and store
// it twice.
// DatabaseCopy: a copy into the database, from its check that the database
// is empty to its commit.
enum class WorkLock { Calculation, PunchImport, DatabaseCopy };

inline constexpr std::chrono::milliseconds kWorkLockWait = std::chrono::seconds(30);

inline constexpr const char* kWorkInProgress
    = "عمليات ديگري در حال اجراست؛ لطفا پس از پايان آن دوباره تلاش کنيد";

// Takes `lock` for the outermost open Transaction of `db`; it is let go when
// that transaction commits or rolls back, or when the connection or the
// process ends. Call it right after opening the transaction, before the run
// reads anything its writes depend on (the rows it replaces, the duplicates
// it skips). Taking a lock the transaction already holds returns at once.
// Another holder is waited for up to `wait`; then UserError(kWorkInProgress).
// Throws std::logic_error outside a transaction.
//
// On PostgreSQL this is a transaction-level advisory lock per kind. SQLite has
// one writer at a time, so there it takes the database's write lock: runs of
// every kind, and any other writer, wait for the holder.
//
//     db::Transaction tx(db);
//     db::TakeWorkLock(db, db::WorkLock::Calculation);
//     ... delete and insert the period's rows ...
//     tx.commit();
void TakeWorkLock(Database& db, WorkLock lock, std::chrono::milliseconds wait = kWorkLockWait);

} // namespace qelvan::db
