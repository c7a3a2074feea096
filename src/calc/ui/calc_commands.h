#pragma once

#include <QString>

namespace qelvan::shell::ui {
class CommandHost;
class CommandRegistry;
} // namespace qelvan::shell::ui

namespace qelvan::calc::ui {

// The calculation commands of the report page.
void RegisterCalculationCommands(shell::ui::CommandRegistry& registry);

// What they run, on the host's period and scope (the tests call them too).
void Calculate(shell::ui::CommandHost& host, bool rounding);
void CalculateHourly(shell::ui::CommandHost& host, bool limited);
// Leave balances up to `toDate` for the page's scope.
void ComputeBalances(shell::ui::CommandHost& host, const QString& toDate);
// Settlement up to the page's to-date; asks first unless `confirmed`.
void SettleLeave(shell::ui::CommandHost& host, bool confirmed);

} // namespace qelvan::calc::ui
