#pragma once

namespace qelvan::forms {
class CommandRegistry;
}

namespace qelvan::terminals::ui {

// The terminal window (BtnConnectDevice, and BtnConnection of the top bar)
// and live monitoring (BtnOnlineConnection).
void RegisterTerminalCommands(forms::CommandRegistry& registry);

} // namespace qelvan::terminals::ui
