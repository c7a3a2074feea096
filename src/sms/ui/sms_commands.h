#pragma once

namespace qelvan::shell::ui {
class CommandHost;
class CommandRegistry;
} // namespace qelvan::shell::ui

namespace qelvan::sms::ui {

// The SMS settings on the top bar and the sending of work summaries on the
// report page.
void RegisterSmsCommands(shell::ui::CommandRegistry& registry);

// Sends the summaries of the report page's selection as a job of the main
// window; the outcome (sent, skipped, failed and why) is shown at the end.
void SendWorkSummariesCommand(shell::ui::CommandHost& host);

} // namespace qelvan::sms::ui
