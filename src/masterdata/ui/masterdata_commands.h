#pragma once

namespace qelvan::forms {
class CommandRegistry;
}

namespace qelvan::masterdata::ui {

// The master-data commands of the main window.
void RegisterMasterDataCommands(forms::CommandRegistry& registry);

} // namespace qelvan::masterdata::ui
