#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelvan {

// A whole number written in ASCII digits with an optional sign, surrounded by
// optional blanks; empty when the text is anything else or does not fit an int.
std::optional<int> ParseInt(std::string_view text);

// Splits on every occurrence of the separator (empty parts kept).
std::vector<std::string_view> SplitText(std::string_view text, char separator);

// "0" prefixed until the text has the given width.
std::string PadLeft(std::string_view text, int width);

} // namespace qelvan
