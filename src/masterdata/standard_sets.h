#pragma once

#include <QStringList>

namespace qelvan::db {
class Database;
}

namespace qelvan::masterdata {

// The kinds every Persian office starts with: the day kinds (with the official
// holiday and its estimated twin), the three tracked leave kinds, the two
// mission kinds and a starter set of payroll items. Each is added only where
// the organisation has nothing of its own in its place (the same day kind
// number, a leave or mission kind of the same code, any payroll item), so
// nothing a user made is changed. One transaction, or the caller's. Returns
// what it added, one Persian line each.
QStringList AddStandardSets(db::Database& db);

// What AddStandardSets would add, in the same words; empty when nothing.
QStringList MissingStandardSets(db::Database& db);

} // namespace qelvan::masterdata
