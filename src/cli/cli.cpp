#include "cli/cli.h"

#include "cli/command.h"
#include "core/user_error.h"
#include "db/endpoint.h"

#include <exception>

namespace qelvan::cli {

namespace {

void printHelp(QTextStream& out)
{
    out << "qelvan-cli [--db CONNSTR|@FILE] [--json] [--quiet] COMMAND ...\n\n";
    for (const Command& c : allCommands())
        out << "  " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
    out.flush();
}

// --db @FILE: the connection string is the file's first line, kept out of
// the process list.
bool readConnectionFile(Context& ctx)
{
    try {
        const db::ConnectionFile file = db::ReadConnectionFile(ctx.db.mid(1));
        if (file.readableByOthers)
            ctx.err << QString(db::kConnectionFileExposed).arg(ctx.db.mid(1)) << '\n';
        ctx.db = file.connectionString;
        return true;
    } catch (const UserError& e) {
        ctx.err << QString::fromStdString(e.fullText()) << '\n';
        return false;
    }
}

} // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err, bool outIsTerminal)
{
    Context ctx{out, err, outIsTerminal, false, false, {}};
    int i = 0;
    for (; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--json") {
            ctx.json = true;
        } else if (a == "--quiet") {
            ctx.quiet = true;
        } else if (a == "--db" || a.startsWith("--db=")) {
            if (a == "--db" && i + 1 >= args.size()) {
                err << "--db بدون رشته اتصال\n";
                return kExitUsage;
            }
            ctx.db = a == "--db" ? args[++i] : a.mid(5);
            if (ctx.db.startsWith('@') && !readConnectionFile(ctx))
                return kExitFailed;
        } else if (a == "--help" || a == "-h" || a == "help") {
            printHelp(out);
            return kExitOk;
        } else {
            break;
        }
    }
    if (i >= args.size()) {
        printHelp(err);
        return kExitUsage;
    }
    const QString name = args[i];
    const QStringList rest = args.mid(i + 1);
    for (const Command& c : allCommands()) {
        if (c.name != name)
            continue;
        if (rest.contains("--help") || rest.contains("-h")) {
            out << "qelvan-cli " << c.name << ' ' << c.usage << "\n    " << c.summary << '\n';
            out.flush();
            return kExitOk;
        }
        int status = kExitFailed;
        try {
            status = c.run(ctx, rest);
        } catch (const UsageError& e) {
            if (!e.problem.isEmpty())
                err << e.problem << '\n';
            err << "استفاده: qelvan-cli " << c.name << ' ' << c.usage << '\n';
            status = kExitUsage;
        } catch (const UserError& e) {
            err << QString::fromStdString(e.fullText()) << '\n';
            status = kExitFailed;
        } catch (const std::exception& e) {
            err << "خطاي پيش بيني نشده: " << e.what() << '\n';
            status = kExitFailed;
        }
        out.flush();
        err.flush();
        return status;
    }
    err << "فرمان ناشناخته: " << name << '\n';
    printHelp(err);
    return kExitUsage;
}

} // namespace qelvan::cli
