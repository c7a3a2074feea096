#include "db/work_lock.h"

#include "core/user_error.h"
#include "db/database.h"

#include <stdexcept>

namespace qelvan::db {

namespace {

struct LockTarget {
    qint64 key; // PostgreSQL's advisory lock
    const char* table; // what runs of this kind write
};

// The program's own prefix ("Qelv") keeps other users of advisory locks on a
// shared server apart from its keys.
constexpr qint64 kKeyPrefix = qint64(0x51656C76) << 32;

LockTarget targetOf(WorkLock lock)
{
    switch (lock) {
    case WorkLock::Calculation:
        return {kKeyPrefix | 1, "IOFILEREPORT"};
    case WorkLock::PunchImport:
        return {kKeyPrefix | 2, "IOFILERECORD"};
    case WorkLock::DatabaseCopy:
        return {kKeyPrefix | 3, "IOPERSONELS"};
    }
    throw std::logic_error("unknown work lock");
}

} // namespace

void TakeWorkLock(Database& db, WorkLock lock, std::chrono::milliseconds wait)
{
    if (!db.inTransaction())
        throw std::logic_error("TakeWorkLock needs an open transaction");
    const LockTarget target = targetOf(lock);
    if (!db.dialect().takeWorkLock(db.sql(), target.key, target.table, wait))
        throw UserError(kWorkInProgress,
            QString("another run holds the work lock on %1 (waited %2 ms)")
                .arg(target.table)
                .arg(wait.count())
                .toStdString());
}

} // namespace qelvan::db
