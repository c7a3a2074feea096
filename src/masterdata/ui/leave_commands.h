#pragma once

namespace qelvan::forms {
class CommandRegistry;
}

namespace qelvan::masterdata::ui {

// The leave and mission commands of the main window: records and kinds.
void RegisterLeaveCommands(forms::CommandRegistry& registry);

} // namespace qelvan::masterdata::ui
