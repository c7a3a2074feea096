#pragma once

#include "db/users.h"

#include <QStringList>

#include <vector>

namespace qelvan::shell {

// The commands of the main window that a right governs (actions and buttons
// by object name). Commands not listed are always enabled.
struct RightCommands {
    db::Right right;
    const char* label; // the check box of the users window
    QStringList actions;
    QStringList buttons;
};

const std::vector<RightCommands>& RightsTable();

// Shown instead of buttons only the users right makes visible.
inline constexpr const char* kChangePassButton = "BtnChangePass";

} // namespace qelvan::shell
