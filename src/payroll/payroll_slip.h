#pragma once

// The slips of a period from the database: the stored inputs read into a
// SlipInput, then priced (slip_pricing.h).

#include "calc/work_selection.h"
#include "payroll/slip_pricing.h"

namespace qelvan::db {
class Database;
}

namespace qelvan::payroll {

struct SlipOptions {
    bool withPhotos = false;
};

// The items, the amounts, coefficients and rate rows of the selection's
// persons, and their attendance over its days. Persons come in
// personnel-code order. Throws UserError when the database fails.
SlipInput LoadSlipInput(
    db::Database& db, const calc::WorkSelection& selection, const SlipOptions& options = {});

// LoadSlipInput, then PriceSlips.
SlipData ComputeSlips(
    db::Database& db, const calc::WorkSelection& selection, const SlipOptions& options = {});

} // namespace qelvan::payroll
