#pragma once

namespace qelvan::forms {
class CommandHost;
class CommandRegistry;
} // namespace qelvan::forms

namespace qelvan::punches::ui {

// The punch commands of the main window: daily editing, single punches, the
// log-file import and the marker cards.
void RegisterPunchCommands(forms::CommandRegistry& registry);

// The daily editing window for a period chosen in the filter dialog.
void OpenDailyEditing(forms::CommandHost& host);

} // namespace qelvan::punches::ui
