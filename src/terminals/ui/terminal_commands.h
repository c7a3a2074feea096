#pragma once

namespace qelvan::shell::ui {
class CommandRegistry;
}

namespace qelvan::terminals::ui {

// The terminal window (BtnConnectDevice, and BtnConnection of the top bar)
// and live monitoring (BtnOnlineConnection).
void RegisterTerminalCommands(shell::ui::CommandRegistry& registry);

} // namespace qelvan::terminals::ui
