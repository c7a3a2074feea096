#pragma once

#include <QString>

#include <atomic>

namespace qelvan::cli {

// True when standard output is an interactive terminal (progress bars only then).
bool stdoutIsTerminal();
bool stdinIsTerminal();

// Sets the flag when the user presses Ctrl+C, so long work stops cleanly.
void StopOnInterrupt(std::atomic<bool>* flag);

// Reads one line from standard input; on a terminal the prompt goes to
// standard error and the typed characters are not echoed.
QString readSecretLine(const QString& prompt);

} // namespace qelvan::cli
