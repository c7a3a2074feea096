#pragma once

#include "calc/engine/inputs.h"
#include "calc/work_selection.h"

#include <atomic>
#include <vector>

namespace qelvan::db {
class Database;
}

namespace qelvan::calc {

struct LoadedPeriod {
    Period period;
    std::vector<PersonInput> persons; // employees to calculate, in id order
    std::vector<Band> bands; // the whole band table
};

// Reads, with a few bulk queries, everything the calculation of the period
// needs for the employees of the filter: employees, their shifts, calendar
// days, shift details and per-day assignments, punches, leave and mission
// records overlapping the period, the records of the opening balances and
// the coefficient bands. Returns early (with what it has) when `stop` is set.
LoadedPeriod LoadPeriod(db::Database& db, const Period& period, const PersonFilter& filter,
    const std::atomic<bool>* stop = nullptr);

// The first step of LoadPeriod: the filter's employees that the period
// includes, in id order.
std::vector<PersonRow> LoadEmployees(db::Database& db, const Period& period, const PersonFilter& filter);
// The rest of LoadPeriod for some of those employees, consecutive in that
// order: a calculation reads its persons in chunks so its memory stays
// bounded whatever the period and staff.
LoadedPeriod LoadPersons(db::Database& db, const Period& period, const PersonFilter& filter,
    std::vector<PersonRow> employees, const std::atomic<bool>* stop = nullptr);

} // namespace qelvan::calc
