#pragma once

#include <QStringList>
#include <QTextStream>

namespace qelvan::cli {

// Runs the headless program on its arguments (without the program name) and
// returns the exit status: 0 done, 1 failed, 2 wrong usage.
int run(const QStringList& args, QTextStream& out, QTextStream& err, bool outIsTerminal = false);

} // namespace qelvan::cli
