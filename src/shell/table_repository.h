#pragma once

#include "shell/entity.h"

namespace qelvan::db {
class Database;
}

namespace qelvan::shell {

// Reads and writes the rows of one entity. Names come from the definition;
// every value is bound. Database failures throw UserError.
class TableRepository {
public:
    TableRepository(db::Database& db, EntityDef entity);

    const EntityDef& entity() const { return entity_; }
    QList<Record> load() const;
    // Returns the new row's key.
    QVariant insert(const Record& record);
    void update(const Record& record);
    void remove(const QVariant& key);
    db::Database& database() const { return db_; }

private:
    db::Database& db_;
    EntityDef entity_;
};

} // namespace qelvan::shell
