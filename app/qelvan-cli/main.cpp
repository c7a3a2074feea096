#include "cli/cli.h"
#include "cli/terminal.h"
#include "core/pending_files.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char* argv[])
{
    // Reports draw pages (PDF, PNG), which needs fonts but no screen.
    bool report = false;
    for (int i = 1; i < argc; ++i)
        report = report || std::strcmp(argv[i], "report") == 0 || std::strcmp(argv[i], "payroll") == 0;
    std::unique_ptr<QCoreApplication> app;
    if (report) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName("Nardis");
    QCoreApplication::setApplicationName("QelvanWare");
    // What a killed run left: half-written files, a restore not yet in place.
    qelvan::CleanUpAfterKilledRuns();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return qelvan::cli::run(app->arguments().mid(1), out, err, qelvan::cli::stdoutIsTerminal());
}
