#pragma once

#include "cli/cli.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace qelvan::testing {

struct CliResult {
    int status = -1;
    QString out;
    QString err;
};

// Runs the headless program in-process, as its main() does.
inline CliResult runCli(const QStringList& args)
{
    CliResult r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = qelvan::cli::run(args, out, err, false);
    out.flush();
    err.flush();
    return r;
}

} // namespace qelvan::testing
