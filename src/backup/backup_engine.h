#pragma once

#include "db/endpoint.h"

#include <QString>

#include <memory>

namespace qelvan::db {
class Database;
}

namespace qelvan::backup {

// What backup and restore do differently on each engine.
class BackupEngine {
public:
    virtual ~BackupEngine() = default;
    // A consistent copy of the open database into `file` (a new file).
    virtual void write(db::Database& db, const QString& file) const = 0;
    // Refuses a file that is not a sound backup of this program.
    virtual void check(const QString& file) const = 0;
    virtual void endOtherSessions(db::Database& db) const = 0;
    // Right after a transaction begins: every later read in it sees one
    // moment of the database.
    virtual void readOneMoment(db::Database& db) const = 0;
    // Every connection is closed; a failure leaves the database as it was.
    virtual void replace(const db::Endpoint& endpoint, const QString& file) const = 0;

    static std::unique_ptr<BackupEngine> create(db::Engine engine);
};

// The tables a backup must hold to be taken for one of this program's.
const QStringList& CoreTables();

} // namespace qelvan::backup
