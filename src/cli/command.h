#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include "calc/work_selection.h"
#include "db/database.h"
#include "services/table_service.h"

#include <functional>
#include <vector>

namespace qelvan::reports {
struct ReportKind;
}

namespace qelvan::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// What a command sees of the process: its streams and the global options.
struct Context {
    QTextStream& out;
    QTextStream& err;
    bool outIsTerminal = false;
    bool json = false;
    bool quiet = false;
    QString db; // --db, empty when not given
};

struct Command {
    QString name;
    QString usage; // the arguments after the name
    QString summary; // one line, Persian
    std::function<int(Context&, const QStringList&)> run;
};

// Thrown by a command on wrong arguments: the runner prints the problem and
// the command's usage and exits with kExitUsage.
struct UsageError {
    QString problem;
};

// Options of the form --name VALUE or a bare --flag, after the positional
// arguments or among them.
class Arguments {
public:
    Arguments(const QStringList& args, const QStringList& flags, const QStringList& valued);
    bool has(const QString& flag) const { return flags_.contains(flag); }
    QString value(const QString& name, const QString& fallback = {}) const;
    bool hasValue(const QString& name) const;
    // Every value of an option given more than once, in order.
    QStringList values(const QString& name) const;
    const QStringList& positional() const { return positional_; }

private:
    QStringList flags_;
    QStringList positional_;
    QList<std::pair<QString, QString>> values_;
};

// Every command of the program, in the order the help lists them.
const std::vector<Command>& allCommands();

// The database named by --db, QELVAN_DB or DBpath.txt (created when missing).
db::Database openDatabase(const Context& ctx);

// The scope of --person ID or --group ID; everyone without either.
calc::PersonScope ScopeFromArguments(const Arguments& args);
// The period and scope of --from, --to, --person and --group, resolved as the
// windows resolve theirs: the same checks and messages.
calc::WorkSelection SelectionFromArguments(db::Database& db, const Arguments& args);

// How a report goes onto paper: each person (the outermost group) from a
// new page; a small form 1, 2 or 4 to an A4 sheet.
struct PrintChoices {
    bool pagePerPerson = false;
    int perSheet = 1;
};

// A report template laid out over the selection and written in the format
// the file's extension names (pdf, png, xlsx, csv, html, txt); templates come
// from `forms`, or where the program finds them when empty.
void WriteTemplateReport(Context& ctx, db::Database& database, const reports::ReportKind& kind,
    const calc::WorkSelection& selection, const QString& forms, const QString& out,
    const PrintChoices& choices = {});

// An id typed on the command line: a positive number, else a UsageError.
int PositiveId(const QString& text);
// The stored row of a service with this key; a UserError when there is none.
services::Record RowWithKey(const services::TableService& service, const QVariant& key);
// Asks for --yes before a removal.
void RequireConfirmation(const Arguments& args);
// "delete ID --yes" of a service's rows: checks, removes and says so.
int RemoveRow(Context& ctx, const Arguments& args, services::TableService& service, const QString& id);
// Says that a row was stored, unless --quiet.
int SaidStored(Context& ctx, const QVariant& key);

// A password from --password-file (its first line) or typed twice without echo.
QString readNewPassword(const Arguments& args);

// Registration, one function per command file.
void addDateCommand(std::vector<Command>& commands);
void addWordsCommand(std::vector<Command>& commands);
void addDatabaseCommands(std::vector<Command>& commands);
void addUserCommand(std::vector<Command>& commands);
void addCalcCommand(std::vector<Command>& commands);
void addDemoCommand(std::vector<Command>& commands);
void addImportCommand(std::vector<Command>& commands);
void addBalanceCommands(std::vector<Command>& commands);
void addReferenceCommand(std::vector<Command>& commands);
void addCalendarCommands(std::vector<Command>& commands);
void addReportCommands(std::vector<Command>& commands);
void addOrganisationCommands(std::vector<Command>& commands);
void addLeaveCommands(std::vector<Command>& commands);
void addPunchCommand(std::vector<Command>& commands);
void addPersonnelCommands(std::vector<Command>& commands);
void addShiftCommands(std::vector<Command>& commands);
void addBackupCommands(std::vector<Command>& commands);
void addSmsCommand(std::vector<Command>& commands);
void addTerminalCommand(std::vector<Command>& commands);
void addPayrollCommands(std::vector<Command>& commands);
void addExportCommands(std::vector<Command>& commands);
void addPortalCommands(std::vector<Command>& commands);

} // namespace qelvan::cli
