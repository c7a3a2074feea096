#pragma once

#include "calc/work_selection.h"

namespace qelvan::db {
class Database;
}

namespace qelvan::calc {

inline constexpr const char* kNoDayLimitMessage = "ساعت کاري جهت شيفت ساعتي تعيين نشده است ";

struct HourlyReport {
    int persons = 0;
    int spans = 0;
};

// Rebuilds Temp_Calctime: every punch of the selection's employees still
// employed, joined two by two into presence spans. The limited variant
// stores the organisation's daily limit with every span and refuses to run
// without one. One transaction.
HourlyReport CalculateHourlySpans(db::Database& db, const WorkSelection& selection, bool limited);

} // namespace qelvan::calc
