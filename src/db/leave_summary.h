#pragma once

namespace qelvan::db {

class Database;

// Whose rows a summary covers.
enum class SummaryScope { Person = 1, Group = 2, Everyone = 3 };

// Fills the leave and mission summary columns of IOFILEREPORT for the days
// begin..end (date-time values) from the leave and mission records: the daily
// flags of entitled, sick and unpaid leave and of missions, and the hourly
// leave and mission durations. Rows outside the range and the scope keep what
// they hold. One transaction.
void CalMorkhasiMamooriat(
    Database& db, double beginDate, double endDate, int type = 3, int personelId = 0, int groupId = 0);

} // namespace qelvan::db
