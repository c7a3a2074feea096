#pragma once

namespace qelvan::db {
class Database;
}

namespace qelvan::payroll {

// A few items, coefficients, amounts and rates for the first employees of a
// database, so that a fresh demo shows filled payroll windows and a sheet.
// Adds nothing when items exist already.
void AddSamplePayroll(db::Database& db);

} // namespace qelvan::payroll
