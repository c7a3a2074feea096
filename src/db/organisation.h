#pragma once

namespace qelvan::db {

class Database;

inline constexpr const char* kDefaultDayLength = "08:00";

// Minutes of one working day of the organisation, from its profile's
// TimeOfDay. An empty value is replaced by "08:00" in the row (480 minutes);
// with no profile row yet, 480.
int MinutesPerWorkingDay(Database& db);

} // namespace qelvan::db
