#pragma once

#include <QStringList>

namespace qelvan::db {

class Database;

// True when the database holds none of the program's tables yet.
bool IsEmptyDatabase(Database& db);

// Brings the database to the current schema: missing tables, columns (with
// their defaults), identity keys (numbering the rows that are there), indexes,
// the web-portal seed rows, and values that new columns must start with. It
// reads what exists instead of trying statements, so a real failure is
// reported; it runs in one transaction and may be run any number of times.
// Returns what it added, one Persian line each.
QStringList UpgradeSchema(Database& db);

// Drops the program's tables, with whatever else hangs on them (triggers,
// views, rules, indexes another program added), and makes them anew from the
// definition, empty but for the seed rows. One transaction, or the caller's.
void RecreateSchema(Database& db);

// Message shown in the window when the upgrade has finished.
inline constexpr const char* kUpgradeFinishedMessage
    = "عمليات پايان يافت لطفا از برنامه خارج شده سپس مجددا اجرانماييد";

} // namespace qelvan::db
