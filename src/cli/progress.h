/*
 * Draws a progress bar on one line, redrawn in place with a carriage return, and ends it with a
 * single newline.
 */
#pragma once

#include "cli/command.h"

#include <algorithm>

namespace qelvan::cli {

// A one-line progress bar, drawn only when standard output is a terminal.
class TerminalProgress {
public:
    explicit TerminalProgress(Context& ctx)
        : ctx_(ctx)
    {
    }
    // The destructor ends a drawn line even when an exception leaves the scope.
    ~TerminalProgress() { finish(); }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void update(int percent, const QString& status = {})
    {
        if (!ctx_.outIsTerminal || ctx_.quiet)
            return;
        const int width = 30;
        // At 50%, 15 of the 30 cells are filled. The label shows the unclamped percent, and status
        // is cut or padded to 40 characters so that a shorter status covers the previous one.
        const int filled = std::clamp(percent, 0, 100) * width / 100;
        ctx_.out << '\r' << '[' << QString(filled, '#') << QString(width - filled, ' ') << "] "
                 << QString::number(percent).rightJustified(3) << "% " << status.left(40).leftJustified(40);
        ctx_.out.flush();
        drawn_ = true;
    }
    void finish()
    {
        if (drawn_) {
            ctx_.out << '\n';
            ctx_.out.flush();
            drawn_ = false;
        }
    }

private:
    Context& ctx_;
    bool drawn_ = false;
};

} // namespace qelvan::cli
