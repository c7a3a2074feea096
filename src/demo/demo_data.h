#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

namespace qelvan::db {
class Database;
}

namespace qelvan::demo {

struct DemoOptions {
    int employees = 50;
    int32_t firstDay = 0; // JalaliDayNumber of the first punch day
    int32_t lastDay = 0;
    uint64_t seed = 1;
};

struct DemoSummary {
    int employees = 0;
    int64_t punches = 0;
    int leaves = 0;
    int missions = 0;
    int calendarDays = 0;
};

// Fills an empty organisation with a realistic, deterministic sample: day
// kinds, a work calendar for every year of the range, a day shift with a
// break, a night shift across midnight and an hours-based shift with their
// coefficient bands, groups, leave and mission kinds, employees (some hired
// or leaving inside the range), and punches with the noise of real terminals
// (lateness, early leaving, forgotten and doubled punches, punches at 00:00,
// punches marked as leave or mission), leave and mission records. One
// transaction. Throws UserError when the database already holds employees.
DemoSummary GenerateDemo(
    db::Database& db, const DemoOptions& options, const std::function<void(int percent)>& progress = {});

inline constexpr const char* kDemoNotEmptyMessage
    = "بانک اطلاعاتي خالي نيست؛ داده نمونه فقط در بانک خالي ساخته مي شود";

} // namespace qelvan::demo
