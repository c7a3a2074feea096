#pragma once

namespace qelvan::shell::ui {
class CommandRegistry;
}

namespace qelvan::masterdata::ui {

// The leave and mission commands of the main window: records and kinds.
void RegisterLeaveCommands(shell::ui::CommandRegistry& registry);

} // namespace qelvan::masterdata::ui
