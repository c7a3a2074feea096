#pragma once

#include "calc/engine/model.h"

namespace qelvan::calc {

// Gives every punch of every day of the person a direction, closes night
// shifts at midnight and makes up a forgotten punch as the shift says.
void PairPunches(TPersonRec& person, MessageList& messages);

} // namespace qelvan::calc
