/*
 * Terminal helpers for the command line: they check whether standard input and output are
 * terminals, route SIGINT to a caller's flag and read a line without echo. InterruptGuard swaps
 * both a process-wide atomic pointer to the flag and the SIGINT handler, and restores the two on
 * destruction, so guards nest in stack order. EchoOff is a scoped echo switch that readSecretLine
 * holds only around its one getline call.
 */
#include "cli/terminal.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#define QELVAN_ISATTY(fd) _isatty(fd)
#else
#include <termios.h>
#include <unistd.h>
#define QELVAN_ISATTY(fd) isatty(fd)
#endif

namespace qelvan::cli {

bool stdoutIsTerminal()
{
    return QELVAN_ISATTY(1) != 0;
}

bool stdinIsTerminal()
{
    return QELVAN_ISATTY(0) != 0;
}

namespace {

// Read by the signal handler: an atomic pointer, lock-free.
std::atomic<std::atomic<bool>*> interruptFlag{nullptr};

extern "C" void onInterrupt(int)
{
    // Only a lock-free load and store, work a signal handler may do; while the pointer is null
    // nothing is set.
    if (std::atomic<bool>* flag = interruptFlag.load())
        flag->store(true);
}

// Turns terminal echo off for its lifetime.
class EchoOff {
public:
    EchoOff()
    {
#ifdef _WIN32
        handle_ = GetStdHandle(STD_INPUT_HANDLE);
        if (GetConsoleMode(handle_, &mode_))
            active_ = SetConsoleMode(handle_, mode_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
#else
        // If the settings cannot be read, as when input is not a terminal, active_ stays false and
        // the destructor leaves the terminal alone.
        if (tcgetattr(0, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH drops input typed but not yet read, so characters typed before the prompt
            // are not taken as part of the secret.
            active_ = tcsetattr(0, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~EchoOff()
    {
        if (!active_)
            return;
#ifdef _WIN32
        SetConsoleMode(handle_, mode_);
#else
        tcsetattr(0, TCSAFLUSH, &saved_);
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    bool active_ = false;
#ifdef _WIN32
    HANDLE handle_ = nullptr;
    DWORD mode_ = 0;
#else
    termios saved_{};
#endif
};

} // namespace

// exchange installs the new flag and returns the one of an enclosing guard, which the destructor
// puts back.
InterruptGuard::InterruptGuard(std::atomic<bool>& flag)
    : previousFlag_(interruptFlag.exchange(&flag))
    , previousHandler_(std::signal(SIGINT, onInterrupt))
{
    // If the handler cannot be installed, the destructor restores the default action rather than
    // passing SIG_ERR to signal.
    if (previousHandler_ == SIG_ERR)
        previousHandler_ = SIG_DFL;
}

InterruptGuard::~InterruptGuard()
{
    std::signal(SIGINT, previousHandler_);
    interruptFlag.store(previousFlag_);
}

QString readSecretLine(const QString& prompt)
{
    std::string line;
    if (stdinIsTerminal()) {
        // The prompt goes to standard error and is flushed before echo goes off, so it shows even
        // when standard output is redirected.
        std::cerr << prompt.toStdString() << std::flush;
        {
            EchoOff quiet;
            std::getline(std::cin, line);
        }
        // With echo off the typed Enter printed nothing; this newline moves the terminal to the
        // next line.
        std::cerr << '\n';
    } else {
        std::getline(std::cin, line);
    }
    // A line ending in CR LF loses its CR; at end of input getline leaves the line empty and an
    // empty string is returned.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

} // namespace qelvan::cli
