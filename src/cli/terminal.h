#pragma once

#include <QString>

#include <atomic>

namespace qelvan::cli {

// True when standard output is an interactive terminal (progress bars only then).
bool stdoutIsTerminal();
bool stdinIsTerminal();

// While it lives, Ctrl+C sets the flag, so long work stops cleanly. When it
// ends, by an exception too, Ctrl+C does what it did before: a flag of an
// ended piece of work is never written.
class InterruptGuard {
public:
    explicit InterruptGuard(std::atomic<bool>& flag);
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    std::atomic<bool>* previousFlag_;
    void (*previousHandler_)(int);
};

// Reads one line from standard input; on a terminal the prompt goes to
// standard error and the typed characters are not echoed.
QString readSecretLine(const QString& prompt);

} // namespace qelvan::cli
