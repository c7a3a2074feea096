// Ctrl+C during a command's long work: the flag of the work that runs is set,
// and never the flag of work that has ended, by an exception too.

#include "cli/terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace qelvan::cli {
namespace {

TEST(InterruptGuard, CtrlCSetsTheFlagOfTheWorkThatRuns)
{
    std::atomic<bool> outer{false};
    const InterruptGuard outerGuard(outer);
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "the work threw" : "the work ended");
        outer = false;
        {
            std::atomic<bool> inner{false};
            try {
                const InterruptGuard innerGuard(inner);
                std::raise(SIGINT);
                EXPECT_TRUE(inner);
                EXPECT_FALSE(outer);
                if (throws)
                    throw std::runtime_error("the work failed");
            } catch (const std::runtime_error&) {
            }
        }
        std::raise(SIGINT); // the inner flag is gone
        EXPECT_TRUE(outer);
    }
}

} // namespace
} // namespace qelvan::cli
