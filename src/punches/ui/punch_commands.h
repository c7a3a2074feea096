#pragma once

namespace qelvan::shell::ui {
class CommandHost;
class CommandRegistry;
} // namespace qelvan::shell::ui

namespace qelvan::punches::ui {

// The punch commands of the main window: daily editing, single punches, the
// log-file import and the marker cards.
void RegisterPunchCommands(shell::ui::CommandRegistry& registry);

// The daily editing window for a period chosen in the filter dialog.
void OpenDailyEditing(shell::ui::CommandHost& host);

} // namespace qelvan::punches::ui
