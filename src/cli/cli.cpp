/*
 * Drives the headless tool: global options before the command name fill a Context, the first other
 * argument names the command, and the arguments after it are scanned for the same options until
 * "--". The matching entry from allCommands then runs on what remains, and its exceptions become
 * exit statuses with messages on the error stream. A --db value starting with @ is replaced by the
 * connection string read from that file.
 */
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
        // The warning goes to the error stream, but the connection string is still used.
        if (file.readableByOthers)
            ctx.err << QString(db::kConnectionFileExposed).arg(ctx.db.mid(1)) << '\n';
        ctx.db = file.connectionString;
        return true;
    } catch (const UserError& e) {
        ctx.err << QString::fromStdString(e.fullText()) << '\n';
        return false;
    }
}

// One global option at args[i] (--json, --quiet, --db VALUE or --db=VALUE):
// sets it on the context and moves i past it. Nothing when args[i] is not one.
enum class Global { None, Taken, Usage, Failed };

Global takeGlobal(const QStringList& args, qsizetype& i, Context& ctx)
{
    const QString& a = args[i];
    if (a == "--json") {
        ctx.json = true;
    } else if (a == "--quiet") {
        ctx.quiet = true;
    } else if (a == "--db" || a.startsWith("--db=")) {
        if (a == "--db" && i + 1 >= args.size()) {
            ctx.err << "--db بدون رشته اتصال\n";
            return Global::Usage;
        }
        // --db takes the next argument and --db=VALUE the text after its five-character prefix; a
        // later --db replaces an earlier one in the shared context.
        ctx.db = a == "--db" ? args[++i] : a.mid(5);
        if (ctx.db.startsWith('@') && !readConnectionFile(ctx))
            return Global::Failed;
    } else {
        return Global::None;
    }
    // Moves past the option; for "--db VALUE" the ++i above has already stepped onto the value.
    ++i;
    return Global::Taken;
}

int statusOf(Global g)
{
    // Only Usage and Failed reach here, giving exit statuses 2 and 1.
    return g == Global::Usage ? kExitUsage : kExitFailed;
}

} // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err, bool outIsTerminal)
{
    Context ctx{out, err, outIsTerminal, false, false, {}};
    qsizetype i = 0;
    while (i < args.size()) {
        const Global g = takeGlobal(args, i, ctx);
        if (g == Global::Taken)
            continue;
        if (g != Global::None)
            return statusOf(g);
        const QString& a = args[i];
        // Help words count only before the command name; they print to out and succeed.
        if (a == "--help" || a == "-h" || a == "help") {
            printHelp(out);
            return kExitOk;
        }
        break;
    }
    // No command name: help goes to the error stream with the usage status.
    if (i >= args.size()) {
        printHelp(err);
        return kExitUsage;
    }
    const QString name = args[i];
    // The global options are the same after the command's name as before it;
    // "--" ends the options, and what follows it is the command's alone.
    QStringList rest;
    for (qsizetype j = i + 1; j < args.size();) {
        if (args[j] == "--") {
            // The "--" itself is kept at the front of rest along with everything after it.
            rest += args.mid(j);
            break;
        }
        const Global g = takeGlobal(args, j, ctx);
        if (g == Global::None)
            rest << args[j++];
        else if (g != Global::Taken)
            return statusOf(g);
    }
    for (const Command& c : allCommands()) {
        if (c.name != name)
            continue;
        // A help option anywhere in rest shows this command's usage instead of running it.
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
        // Both streams are flushed before the status is returned.
        out.flush();
        err.flush();
        return status;
    }
    // No registered command has this name.
    err << "فرمان ناشناخته: " << name << '\n';
    printHelp(err);
    return kExitUsage;
}

} // namespace qelvan::cli
