#include "cli/cli.h"
#include "cli/terminal.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Nardis");
    QCoreApplication::setApplicationName("QelvanWare");
    QTextStream out(stdout);
    QTextStream err(stderr);
    return qelvan::cli::run(app.arguments().mid(1), out, err, qelvan::cli::stdoutIsTerminal());
}
