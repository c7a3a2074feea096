#pragma once

#include "db/users.h"

#include <vector>

namespace qelvan::shell {

// The label of each right in the users window, in the window's order.
struct RightLabel {
    db::Right right;
    const char* label;
};

const std::vector<RightLabel>& RightLabels();

} // namespace qelvan::shell
