#pragma once

namespace qelvan::shell::ui {
class CommandRegistry;
}

namespace qelvan::masterdata::ui {

// The master-data commands of the main window.
void RegisterMasterDataCommands(shell::ui::CommandRegistry& registry);

} // namespace qelvan::masterdata::ui
