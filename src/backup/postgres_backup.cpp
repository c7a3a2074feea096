#include "backup/backup.h"
#include "backup/backup_engine.h"
#include "backup/backup_rows.h"

#include "core/child_process.h"
#include "core/private_file.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/schema_setup.h"
#include "db/work_lock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace qelvan::backup {

namespace {

// The client tools of the newest installed version, else those on PATH: a
// dump must be read by a pg_restore at least as new as its pg_dump.
QString tool(const QString& name)
{
    QDir root("/usr/lib/postgresql");
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
        [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& v : versions) {
        const QString path = root.filePath(v + "/bin/" + name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    const QString onPath = QStandardPaths::findExecutable(name);
    if (onPath.isEmpty())
        throw UserError("برنامه " + name.toStdString() + " پيدا نشد؛ ابزارهاي PostgreSQL را نصب کنيد");
    return onPath;
}

QStringList connectionArguments(const db::Endpoint& endpoint)
{
    return {"--host=" + endpoint.dataSource, "--port=" + QString::number(endpoint.port),
        "--username=" + endpoint.user, "--no-password"};
}

// Starts a client tool. The password reaches it in its own environment,
// never on the command line or in a file, and the tool ends with this
// process.
void startTool(QProcess& process, const QString& name, const QStringList& arguments,
    const db::Endpoint* endpoint, const char* failure)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("PGPASSWORD");
    env.remove("PGPASSFILE");
    if (endpoint)
        env.insert("PGPASSWORD", endpoint->password);
    env.insert("PGCONNECT_TIMEOUT", "10");
    process.setProcessEnvironment(env);
    EndWithThisProcess(process);
    process.start(tool(name), arguments);
    if (!process.waitForStarted())
        throw UserError(failure, (name + ": " + process.errorString()).toStdString());
    process.closeWriteChannel();
}

void checkExit(QProcess& process, const char* failure)
{
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw UserError(failure,
            QString::fromLocal8Bit(process.readAllStandardError()).trimmed().left(2000).toStdString());
}

QByteArray runTool(
    const QString& name, const QStringList& arguments, const db::Endpoint* endpoint, const char* failure)
{
    QProcess process;
    startTool(process, name, arguments, endpoint, failure);
    process.waitForFinished(-1);
    checkExit(process, failure);
    return process.readAllStandardOutput();
}

// The table of ours a schema and a name stand for, without regard to case.
const db::TableDef* ourTable(const QString& schema, const QString& name)
{
    for (const db::TableDef& t : db::SchemaTables()) {
        const QString ownSchema = t.schema.isEmpty() ? QString("public") : t.schema;
        if (ownSchema.compare(schema, Qt::CaseInsensitive) == 0
            && t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Lines of a running tool's output, read as they come.
class OutputLines {
public:
    explicit OutputLines(QProcess& process)
        : process_(process)
    {
    }
    bool next(QByteArray& line)
    {
        for (;;) {
            if (process_.canReadLine()) {
                line = process_.readLine();
                line.chop(line.endsWith('\n') ? 1 : 0);
                return true;
            }
            if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(kPatienceMs)) {
                if (process_.state() != QProcess::NotRunning)
                    throw UserError(kNotABackup, "pg_restore gave nothing for ten minutes");
                if (process_.bytesAvailable() == 0)
                    return false;
                line = process_.readAll();
                return true;
            }
        }
    }

private:
    static constexpr int kPatienceMs = 10 * 60 * 1000;
    QProcess& process_;
};

// An identifier as the server prints it: plain (folded to lower case) or in
// double quotes with doubled quotes inside. Moves `at` past it.
std::optional<QString> identifier(const QString& text, qsizetype& at)
{
    if (at < text.size() && text[at] == '"') {
        QString name;
        for (++at; at < text.size(); ++at) {
            if (text[at] == '"') {
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    name += '"';
                    ++at;
                    continue;
                }
                ++at;
                return name;
            }
            name += text[at];
        }
        return std::nullopt;
    }
    const qsizetype start = at;
    while (at < text.size() && (text[at].isLetterOrNumber() || text[at] == '_' || text[at] == '$'))
        ++at;
    if (at == start)
        return std::nullopt;
    return text.mid(start, at - start).toLower();
}

struct CopyHeader {
    QString schema;
    QString table;
    QStringList columns; // lower case
};

// "COPY schema.table (a, b) FROM stdin;" and nothing else.
CopyHeader readCopyHeader(const QString& line)
{
    const auto refuse = [&line] {
        return UserError(kNotABackup, "unexpected data statement: " + line.left(200).toStdString());
    };
    CopyHeader h;
    qsizetype at = 5; // "COPY "
    const auto schema = identifier(line, at);
    if (!schema || at >= line.size() || line[at] != '.')
        throw refuse();
    ++at;
    const auto table = identifier(line, at);
    if (!table || line.mid(at, 2) != " (")
        throw refuse();
    h.schema = *schema;
    h.table = *table;
    at += 2;
    for (;;) {
        const auto column = identifier(line, at);
        if (!column)
            throw refuse();
        h.columns << column->toLower();
        if (line.mid(at, 2) == ", ") {
            at += 2;
            continue;
        }
        break;
    }
    if (line.mid(at) != ") FROM stdin;")
        throw refuse();
    return h;
}

// One field of the text form of COPY, its escapes undone; nullopt for NULL.
std::optional<std::string> copyField(const char* begin, const char* end)
{
    if (end - begin == 2 && begin[0] == '\\' && begin[1] == 'N')
        return std::nullopt;
    std::string out;
    out.reserve(static_cast<size_t>(end - begin));
    for (const char* p = begin; p < end; ++p) {
        if (*p != '\\' || p + 1 >= end) {
            out += *p;
            continue;
        }
        const char c = *++p;
        switch (c) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        case 'x': {
            int value = 0, digits = 0;
            while (digits < 2 && p + 1 < end && std::isxdigit(static_cast<unsigned char>(p[1]))) {
                const char h = *++p;
                value = value * 16
                    + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
                ++digits;
            }
            if (digits == 0)
                out += 'x';
            else
                out += static_cast<char>(value);
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                int value = c - '0';
                for (int digits = 1; digits < 3 && p + 1 < end && p[1] >= '0' && p[1] <= '7'; ++digits)
                    value = value * 8 + (*++p - '0');
                out += static_cast<char>(value);
            } else {
                out += c;
            }
        }
    }
    return out;
}

// The rows of one COPY block, read from the tool's output as they come.
class CopyRows : public TableRows {
public:
    CopyRows(OutputLines& lines, QStringList columns)
        : lines_(lines)
        , columns_(std::move(columns))
    {
    }
    const QStringList& columns() const override { return columns_; }
    void choose(const std::vector<int>& chosen) override { chosen_ = chosen; }

    bool next() override
    {
        if (ended_)
            return false;
        QByteArray line;
        if (!lines_.next(line))
            throw UserError(kNotABackup, "the data of a table ends early");
        if (line == "\\.") {
            ended_ = true;
            return false;
        }
        fields_.clear();
        const char* p = line.constData();
        const char* end = p + line.size();
        for (;;) {
            const char* tab = std::find(p, end, '\t');
            fields_.push_back(copyField(p, tab));
            if (tab == end)
                break;
            p = tab + 1;
        }
        if (fields_.size() != static_cast<size_t>(columns_.size()))
            throw UserError(kNotABackup,
                QString("a row has %1 values for %2 columns")
                    .arg(fields_.size())
                    .arg(columns_.size())
                    .toStdString());
        return true;
    }

    void write(size_t at, db::RowWriter& out) const override
    {
        const std::optional<std::string>& v = fields_.at(static_cast<size_t>(chosen_.at(at)));
        if (v)
            out.text(std::string_view(*v));
        else
            out.null();
    }

    // Reads what the loader left of the block.
    void finish()
    {
        while (next()) { }
    }

private:
    OutputLines& lines_;
    QStringList columns_;
    std::vector<int> chosen_;
    std::vector<std::optional<std::string>> fields_;
    bool ended_ = false;
};

// A custom-format archive of pg_dump, read as rows: pg_restore turns the
// data entries of our tables (and nothing else) into text on its standard
// output, without connecting anywhere, and only the data of COPY blocks is
// taken from that text. No statement of the archive reaches the server.
class ArchiveRows : public BackupRows {
public:
    explicit ArchiveRows(QString archive)
        : archive_(std::move(archive))
    {
    }

    void forEachTable(const Visit& visit) override
    {
        // The archive's list of contents: the data entries of our tables, in
        // the order of our schema (parents before the children that point at them).
        const QString contents
            = QString::fromUtf8(runTool("pg_restore", {"--list", archive_}, nullptr, kNotABackup));
        static const QRegularExpression dataEntry(
            "^\\d+;\\s+\\d+\\s+\\d+\\s+TABLE DATA\\s+(\\S+)\\s+(\\S+)(\\s|$)");
        std::vector<std::pair<const db::TableDef*, QString>> entries;
        for (const QString& line : contents.split('\n')) {
            const QRegularExpressionMatch m = dataEntry.match(line);
            if (!m.hasMatch())
                continue;
            if (const db::TableDef* t = ourTable(m.captured(1), m.captured(2)))
                entries.push_back({t, line});
        }
        if (entries.empty())
            return;
        const std::vector<db::TableDef>& order = db::SchemaTables();
        std::stable_sort(entries.begin(), entries.end(), [&order](const auto& a, const auto& b) {
            return a.first - order.data() < b.first - order.data();
        });
        QTemporaryFile list(QDir::temp().filePath("qelvan-restore-list-XXXXXX"));
        if (!list.open())
            throw UserError(kRestoreFailed, "cannot write the list of the archive's data");
        for (const auto& [table, line] : entries)
            list.write(line.toUtf8() + '\n');
        list.flush();

        QProcess process;
        startTool(process, "pg_restore",
            {"--data-only", "--use-list=" + list.fileName(), "--file=-", archive_}, nullptr, kNotABackup);
        OutputLines lines(process);
        QByteArray line;
        while (lines.next(line)) {
            if (!line.startsWith("COPY "))
                continue; // settings and comments of the script: never run
            const CopyHeader header = readCopyHeader(QString::fromUtf8(line));
            CopyRows rows(lines, header.columns);
            if (const db::TableDef* table = ourTable(header.schema, header.table))
                visit(*table, rows);
            rows.finish();
        }
        process.waitForFinished(-1);
        checkExit(process, kNotABackup);
    }

private:
    QString archive_;
};

class PostgresBackupEngine : public BackupEngine {
public:
    void write(db::Database& db, const QString& file) const override
    {
        const db::Endpoint& endpoint = db.endpoint();
        {
            // Made first, so the dump lands in a file of the owner alone.
            QFile f(file);
            if (!CreateOwnerOnly(f))
                throw UserError(kBackupFailed, f.errorString().toStdString());
        }
        // pg_dump reads one snapshot of the whole database.
        runTool("pg_dump",
            connectionArguments(endpoint)
                + QStringList{"--format=custom", "--file=" + file, "--dbname=" + endpoint.catalog},
            &endpoint, kBackupFailed);
    }

    void check(const QString& file) const override
    {
        ArchiveRows rows(file);
        LoadBackupRows(rows, nullptr);
    }

    void endOtherSessions(db::Database& db) const override
    {
        QSqlQuery q(db.sql());
        const bool ran
            = q.exec("SELECT COUNT(*) FILTER (WHERE NOT pg_terminate_backend(pid)) FROM pg_stat_activity "
                     "WHERE datname = current_database() AND pid <> pg_backend_pid() "
                     "AND backend_type = 'client backend'");
        if (!ran)
            throw UserError(kSessionsLeft, q.lastError().text().toStdString());
        if (q.next() && q.value(0).toInt() > 0)
            throw UserError(kSessionsLeft, QString("%1 sessions").arg(q.value(0).toInt()).toStdString());
    }

    void readOneMoment(db::Database& db) const override
    {
        db.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    }

    void replace(const db::Endpoint& endpoint, const QString& file) const override
    {
        // One transaction: the program's tables made anew from its own
        // definition (whatever hung on the old ones goes with them), then the
        // archive's rows. A failure anywhere leaves the database as it was.
        db::Database db = db::Database::open(endpoint, db::Database::Schema::AsIs);
        db::Transaction tx(db, db::Transaction::WriteNow{db::kWorkLockWait});
        db::RecreateSchema(db);
        ArchiveRows rows(file);
        LoadBackupRows(rows, &db);
        tx.commit();
    }
};

} // namespace

std::unique_ptr<BackupEngine> MakePostgresBackupEngine()
{
    return std::make_unique<PostgresBackupEngine>();
}

std::unique_ptr<BackupEngine> MakeSqliteBackupEngine();

std::unique_ptr<BackupEngine> BackupEngine::create(db::Engine engine)
{
    if (engine == db::Engine::PostgreSQL)
        return MakePostgresBackupEngine();
    return MakeSqliteBackupEngine();
}

} // namespace qelvan::backup
