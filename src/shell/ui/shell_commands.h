#pragma once

namespace qelvan::shell::ui {

class CommandRegistry;

// Every command of the main window, in the places where it will sit, not
// built yet: disabled with "به زودي" until its subsystem registers it.
void RegisterPlannedCommands(CommandRegistry& registry);
// The shell's own commands: pages, users, the database upgrade, exit.
void RegisterShellCommands(CommandRegistry& registry);
// The planned commands, then every subsystem's: what the program shows.
const CommandRegistry& StandardCommands();

} // namespace qelvan::shell::ui
