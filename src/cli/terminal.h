#pragma once

namespace qelvan::cli {

// True when standard output is an interactive terminal (progress bars only then).
bool stdoutIsTerminal();

} // namespace qelvan::cli
