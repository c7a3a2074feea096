#pragma once

#include <QString>

namespace qelvan::forms {
class CommandHost;
class CommandRegistry;
} // namespace qelvan::forms

namespace qelvan::calc::ui {

// The calculation commands of the report page.
void RegisterCalculationCommands(forms::CommandRegistry& registry);

// What they run, on the host's period and scope (the tests call them too).
void Calculate(forms::CommandHost& host, bool rounding);
void CalculateHourly(forms::CommandHost& host, bool limited);
// Leave balances up to `toDate` for the page's scope.
void ComputeBalances(forms::CommandHost& host, const QString& toDate);
// Settlement up to the page's to-date; asks first unless `confirmed`.
void SettleLeave(forms::CommandHost& host, bool confirmed);

} // namespace qelvan::calc::ui
