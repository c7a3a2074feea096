#pragma once

#include "calc/engine/model.h"

#include <atomic>
#include <vector>

namespace qelvan::calc {

// The bands of one shift, in the order of the band table.
std::vector<Band> BandsOfShift(const std::vector<Band>& table, int shiftNo);

// Computes every day of the person in date order: presence, work, leave and
// mission, overtime, holiday work, lateness, early leaving, under-time and
// the coefficient bands, each stage guarded on its own. Stops between days
// when `stop` is set.
void ComputeDays(TPersonRec& person, const std::vector<Band>& shiftBands, MessageList& messages,
    const std::atomic<bool>* stop = nullptr);

} // namespace qelvan::calc
