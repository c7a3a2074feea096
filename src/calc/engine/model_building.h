#pragma once

#include "calc/engine/inputs.h"

namespace qelvan::calc {

// False for an inactive employee and for one whose leaving date sorts, as
// text, before the period's first day as typed.
bool IncludePerson(const PersonRow& row, const std::string& periodFirstText);

// The person's record with a day per day of the period: punches, the shift,
// day kinds, shift times, leave and mission intervals and the opening
// balances, with the loading messages.
TPersonRec BuildPerson(const PersonInput& input, const Period& period, MessageList& messages);

// Opening balance of a leave kind at the period's start; kUnlimited when the
// kind is not limited. Throws StageFailure on an unreadable record.
Millis OpeningBalance(const OpeningBalanceInput& input, const Period& period);

// The rounding variant's time of a punch text of a date.
std::string RoundedPunchTime(
    const std::string& time, const std::string& date, const std::map<int, RoundingRow>& rounding);

} // namespace qelvan::calc
