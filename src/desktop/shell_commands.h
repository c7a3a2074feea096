#pragma once

namespace qelvan::forms {
class CommandRegistry;
}

namespace qelvan::desktop {

// Every command of the main window, in the places where it will sit, not
// built yet: disabled with "به زودي" until its subsystem registers it.
void RegisterPlannedCommands(forms::CommandRegistry& registry);
// The shell's own commands: pages, users, the database upgrade, exit.
void RegisterShellCommands(forms::CommandRegistry& registry);
// The planned commands, then every subsystem's: what the program shows.
const forms::CommandRegistry& StandardCommands();

} // namespace qelvan::desktop
