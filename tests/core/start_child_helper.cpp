// Starts a long-running child that is to end with this program, prints its
// process id and waits to be killed.

#include "core/child_process.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QProcess child;
    qelvan::EndWithThisProcess(child);
    child.start("sleep", {"60"});
    if (!child.waitForStarted())
        return 1;
    std::printf("%lld\n", static_cast<long long>(child.processId()));
    std::fflush(stdout);
    child.waitForFinished(-1);
    return 0;
}
