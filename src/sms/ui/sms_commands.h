#pragma once

namespace qelvan::forms {
class CommandHost;
class CommandRegistry;
} // namespace qelvan::forms

namespace qelvan::sms::ui {

// The SMS settings on the top bar and the sending of work summaries on the
// report page.
void RegisterSmsCommands(forms::CommandRegistry& registry);

// Sends the summaries of the report page's selection as a job of the main
// window; the outcome (sent, skipped, failed and why) is shown at the end.
void SendWorkSummariesCommand(forms::CommandHost& host);

} // namespace qelvan::sms::ui
