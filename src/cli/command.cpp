/*
 * Shared command-line plumbing: the option parser, id checks, row lookup and removal helpers,
 * database opening, password input and the single registry of commands. Each command builds an
 * Arguments from its raw words and then uses these helpers, which report bad input by throwing
 * UsageError or UserError.
 */
#include "cli/command.h"

#include "cli/terminal.h"
#include "core/user_error.h"

#include <QCoreApplication>
#include <QFile>

namespace qelvan::cli {

Arguments::Arguments(const QStringList& args, const QStringList& flags, const QStringList& valued)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // A word that does not start with --, and the bare -- itself, are positional, so -- does
        // not end option parsing.
        if (!a.startsWith("--") || a.size() == 2) {
            positional_ << a;
            continue;
        }
        const qsizetype eq = a.indexOf('=');
        const QString name = eq < 0 ? a : a.left(eq);
        // A flag matches only without '=', so --dry-run=1 is an unknown option unless that name is
        // also valued.
        if (flags.contains(name) && eq < 0) {
            flags_ << name;
        } else if (valued.contains(name)) {
            // A value comes after '=' or is the next word, taken even when it starts with --; e.g.
            // --to --dry-run sets --to to the text --dry-run.
            if (eq >= 0)
                values_.append({name, a.mid(eq + 1)});
            else if (i + 1 < args.size())
                values_.append({name, args[++i]});
            else
                throw UsageError{QString("مقدار %1 داده نشده است").arg(name)};
        } else {
            throw UsageError{QString("گزينه ناشناخته: %1").arg(a)};
        }
    }
}

QString Arguments::value(const QString& name, const QString& fallback) const
{
    // When an option is repeated, the first occurrence wins.
    for (const auto& [n, v] : values_)
        if (n == name)
            return v;
    return fallback;
}

bool Arguments::hasValue(const QString& name) const
{
    for (const auto& [n, v] : values_)
        if (n == name)
            return true;
    return false;
}

QStringList Arguments::values(const QString& name) const
{
    QStringList all;
    for (const auto& [n, v] : values_)
        if (n == name)
            all << v;
    return all;
}

int PositiveId(const QString& text)
{
    bool ok = false;
    const int id = text.toInt(&ok);
    if (!ok || id <= 0)
        throw UsageError{"شناسه بايد يک عدد مثبت باشد: " + text};
    return id;
}

services::Record RowWithKey(const services::TableService& service, const QVariant& key)
{
    // Scans every stored row and compares keys as text, so an int key 5 matches a row whose key
    // text is 5.
    for (const services::Record& r : service.load())
        if (r.value(service.table().key).toString() == key.toString())
            return r;
    throw UserError("رديفي با اين شناسه وجود ندارد", key.toString().toStdString());
}

void RequireConfirmation(const Arguments& args)
{
    if (!args.has("--yes"))
        throw UsageError{"حذف را با --yes تاييد کنيد"};
}

int RemoveRow(Context& ctx, const Arguments& args, services::TableService& service, const QString& id)
{
    // Order matters: a missing --yes fails before the id is parsed, and a missing row throws a
    // UserError before remove is called.
    RequireConfirmation(args);
    const int key = PositiveId(id);
    RowWithKey(service, key);
    service.remove(key);
    if (!ctx.quiet)
        ctx.out << "حذف شد: " << id << '\n';
    return kExitOk;
}

int SaidStored(Context& ctx, const QVariant& key)
{
    if (!ctx.quiet)
        ctx.out << "ثبت شد: " << key.toString() << '\n';
    return kExitOk;
}

db::Database openDatabase(const Context& ctx)
{
    return db::Database::open(db::ResolveConnectionString(ctx.db, QCoreApplication::applicationDirPath()));
}

QString readNewPassword(const Arguments& args)
{
    if (args.hasValue("--password-file")) {
        QFile f(args.value("--password-file"));
        if (!f.open(QIODevice::ReadOnly))
            throw UserError("فايل رمز عبور خوانده نشد", f.errorString().toStdString());
        QString line = QString::fromUtf8(f.readLine());
        // Trailing newline and carriage-return characters are chopped, so a CRLF file gives the
        // same password; only the first line is read.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            throw UserError("رمز عبور نمي تواند خالي باشد");
        return line;
    }
    const QString first = readSecretLine("رمز عبور: ");
    if (first.isEmpty())
        throw UserError("رمز عبور نمي تواند خالي باشد");
    // The second prompt appears only when stdin is a terminal, so a piped password is read once.
    if (stdinIsTerminal() && readSecretLine("تکرار رمز عبور: ") != first)
        throw UserError("رمز عبور مجدد صحيح نمي باشد");
    return first;
}

const std::vector<Command>& allCommands()
{
    // Built once, on the first call; the order of the add calls is the order in which help lists
    // the commands.
    static const std::vector<Command> commands = [] {
        std::vector<Command> list;
        addDateCommand(list);
        addWordsCommand(list);
        addDatabaseCommands(list);
        addUserCommand(list);
        addCalcCommand(list);
        addDemoCommand(list);
        addImportCommand(list);
        addBalanceCommands(list);
        addReferenceCommand(list);
        addOrganisationCommands(list);
        addCalendarCommands(list);
        addLeaveCommands(list);
        addPunchCommand(list);
        addReportCommands(list);
        addPersonnelCommands(list);
        addShiftCommands(list);
        addBackupCommands(list);
        addSmsCommand(list);
        addTerminalCommand(list);
        addPayrollCommands(list);
        addExportCommands(list);
        addPortalCommands(list);
        return list;
    }();
    return commands;
}

} // namespace qelvan::cli
