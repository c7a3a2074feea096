/*
 * Parses "key=value;..." connection strings into an Endpoint, writes them back in a form the
 * parser reads the same way, and finds the connection string a run uses. splitPairs walks the text
 * pair by pair and hands quoted values to quotedValue; Endpoint::parse maps the lower-case keys
 * onto fields and checks the provider. quoteValue undoes the parser's rules for toString.
 * ResolveConnectionString tries its sources in turn, reading files through firstLine, and expands
 * %path% in whichever one it takes.
 */
#include "db/endpoint.h"

#include "core/user_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace qelvan::db {

namespace {

const QString kPathPlaceholder = QStringLiteral("%path%");

QString firstLine(const QString& file)
{
    QFile f(file);
    // An unreadable or missing file gives an empty line, which callers treat like an empty file.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString line = QString::fromUtf8(f.readLine()).trimmed();
    // The byte-order mark is stripped after trimming, so a UTF-8 file saved with one still yields
    // a clean first line.
    if (line.startsWith(QChar(0xFEFF)))
        line.remove(0, 1);
    return line;
}

// The value of a pair that starts at `at` in quotes, up to the ";" after its
// closing quote; nullopt when it is not quoted that way (an older unquoted
// value that happens to start with a quote), which is then read as it stands.
std::optional<std::pair<QString, qsizetype>> quotedValue(const QString& text, qsizetype at)
{
    const qsizetype n = text.size();
    if (at >= n || (text[at] != '"' && text[at] != '\''))
        return std::nullopt;
    const QChar quote = text[at];
    QString value;
    for (qsizetype i = at + 1; i < n; ++i) {
        if (text[i] != quote) {
            value += text[i];
            continue;
        }
        // A doubled quote stands for one quote character, so Password="a;b""c" yields a;b"c.
        if (i + 1 < n && text[i + 1] == quote) {
            value += quote;
            ++i;
            continue;
        }
        qsizetype after = i + 1;
        while (after < n && text[after].isSpace())
            ++after;
        // After the closing quote only blanks may come before ";" or the end. Anything else means
        // the value was not quoted this way, and the caller reads it unquoted.
        if (after < n && text[after] != ';')
            return std::nullopt;
        // The returned position is just past the ";". At the end of the text it is one past the
        // size, which ends the caller's loop.
        return std::pair{value, after + 1};
    }
    return std::nullopt;
}

// Key (lower case) and value of each "key=value" part; parts without "=" are
// skipped, and a later key wins over an earlier one when the caller assigns
// in order.
std::vector<std::pair<QString, QString>> splitPairs(const QString& text)
{
    std::vector<std::pair<QString, QString>> pairs;
    const qsizetype n = text.size();
    qsizetype at = 0;
    while (at < n) {
        const qsizetype eq = text.indexOf('=', at);
        const qsizetype semicolon = text.indexOf(';', at);
        if (eq < 0)
            break;
        // A segment before the next "=" that holds a ";" has no "=" of its own and is skipped. In
        // "junk;a=1" the parser resumes at "a".
        if (semicolon >= 0 && semicolon < eq) {
            at = semicolon + 1;
            continue;
        }
        const QString key = text.mid(at, eq - at).trimmed().toLower();
        qsizetype valueAt = eq + 1;
        while (valueAt < n && text[valueAt].isSpace())
            ++valueAt;
        if (const auto quoted = quotedValue(text, valueAt)) {
            pairs.emplace_back(key, quoted->first);
            at = quoted->second;
            continue;
        }
        // An unquoted value runs to the next ";" or the end and is trimmed, so "Port = 5433 ;"
        // gives "5433".
        const qsizetype end = semicolon < 0 ? n : semicolon;
        pairs.emplace_back(key, text.mid(eq + 1, end - eq - 1).trimmed());
        at = end + 1;
    }
    return pairs;
}

// A value as the parser reads it back: quoted when it holds a separator,
// starts with a quote or has blanks at an end (the parser trims plain values).
QString quoteValue(const QString& value)
{
    // A value that is read back unchanged goes out bare. Otherwise it is wrapped in double quotes
    // with inner double quotes doubled: "a;b" becomes "\"a;b\"", and " x" keeps its blank as "\"
    // x\"".
    if (!value.contains(';') && !value.contains('=') && !value.startsWith('"') && !value.startsWith('\'')
        && value.trimmed() == value)
        return value;
    QString escaped = value;
    escaped.replace('"', "\"\"");
    return '"' + escaped + '"';
}

} // namespace

Endpoint Endpoint::parse(const QString& text)
{
    Endpoint endpoint;
    QString provider;
    // Pairs are applied in order, so a repeated key keeps its last value; unknown keys are
    // ignored.
    for (const auto& [key, value] : splitPairs(text)) {
        if (key == "provider")
            provider = value.toLower();
        else if (key == "data source" || key == "server" || key == "host")
            endpoint.dataSource = value;
        else if (key == "initial catalog" || key == "database")
            endpoint.catalog = value;
        else if (key == "user id" || key == "user" || key == "uid")
            endpoint.user = value;
        else if (key == "password" || key == "pwd")
            endpoint.password = value;
        else if (key == "port")
            endpoint.port = value.toInt();
    }
    if (provider == "sqlite") {
        endpoint.engine = Engine::SQLite;
    } else if (provider == "postgresql" || provider == "postgres" || provider == "psql") {
        endpoint.engine = Engine::PostgreSQL;
        // Only PostgreSQL splits "host,port": "db,5433" gives host db and port 5433, overriding
        // any Port key. A non-numeric port, or one outside 1..65535, throws.
        const qsizetype comma = endpoint.dataSource.indexOf(',');
        if (comma >= 0) {
            bool ok = false;
            const int port = endpoint.dataSource.mid(comma + 1).trimmed().toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                throw UserError("رشته اتصال به بانک اطلاعاتي اشتباه است", "port");
            endpoint.port = port;
            endpoint.dataSource = endpoint.dataSource.left(comma).trimmed();
        }
        if (endpoint.catalog.isEmpty())
            endpoint.catalog = QStringLiteral("IODB");
    } else {
        throw UserError(
            "رشته اتصال به بانک اطلاعاتي اشتباه است", "unknown provider: " + provider.toStdString());
    }
    if (endpoint.dataSource.isEmpty())
        throw UserError("رشته اتصال به بانک اطلاعاتي اشتباه است", "no data source");
    return endpoint;
}

QString Endpoint::toString() const
{
    if (engine == Engine::SQLite)
        return "Provider=SQLite;Data Source=" + quoteValue(dataSource);
    // The port is always written into Data Source after a comma, and parse splits it back off, so
    // parse(toString()) restores the host and the port.
    return "Provider=PostgreSQL;Data Source=" + quoteValue(dataSource + "," + QString::number(port))
        + ";Initial Catalog=" + quoteValue(catalog) + ";User ID=" + quoteValue(user)
        + ";Password=" + quoteValue(password);
}

QString Endpoint::describe() const
{
    if (engine == Engine::SQLite)
        return "SQLite: " + dataSource;
    return QString("PostgreSQL: %1@%2:%3/%4").arg(user, dataSource).arg(port).arg(catalog);
}

QString ExpandPathPlaceholder(QString text, const QString& programDir)
{
    const qsizetype at = text.indexOf(kPathPlaceholder, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    QString dir = QDir::toNativeSeparators(programDir);
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    // Only the first %path%, matched without case, is replaced. "%PATH%IODB.sqlite" with folder
    // /opt/q becomes "/opt/q/IODB.sqlite".
    return text.replace(at, kPathPlaceholder.size(), dir);
}

QString DefaultConnectionString()
{
    Endpoint endpoint;
    endpoint.dataSource
        = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("IODB.sqlite");
    return endpoint.toString();
}

QString ResolveConnectionString(const QString& commandLine, const QString& programDir)
{
    // The first non-blank source wins; a file that is missing or has an empty first line passes to
    // the next one.
    if (!commandLine.trimmed().isEmpty())
        return ExpandPathPlaceholder(commandLine.trimmed(), programDir);
    const QString env = qEnvironmentVariable("QELVAN_DB").trimmed();
    if (!env.isEmpty())
        return ExpandPathPlaceholder(env, programDir);
    const QStringList files = {
        QDir(programDir).filePath("DBpath.txt"),
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("DBpath.txt"),
    };
    for (const QString& file : files) {
        const QString line = firstLine(file);
        if (!line.isEmpty())
            return ExpandPathPlaceholder(line, programDir);
    }
    return DefaultConnectionString();
}

ConnectionFile ReadConnectionFile(const QString& path)
{
    QFile f(path);
    // The file is opened here only so that a failure reports its reason; firstLine then reads it
    // again.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw UserError("فايل رشته اتصال خوانده نشد", (path + ": " + f.errorString()).toStdString());
    f.close();
    ConnectionFile file;
    file.connectionString = firstLine(path);
    if (file.connectionString.isEmpty())
        throw UserError("فايل رشته اتصال خالي است", path.toStdString());
#ifndef Q_OS_WIN
    // Windows reports every file as readable by all unless its access lists
    // are looked up; the per-user folders there are private anyway.
    file.readableByOthers = (f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) != 0;
#endif
    return file;
}

void WriteConnectionFile(const QString& path, const QString& connectionString)
{
    // The parent folder is created first. QSaveFile replaces the target only on a successful
    // commit, so a failed write leaves any earlier file as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw UserError("فايل تنظيمات بانک اطلاعاتي ذخيره نشد", f.errorString().toStdString());
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(connectionString.toUtf8());
    f.write("\n");
    if (!f.commit())
        throw UserError("فايل تنظيمات بانک اطلاعاتي ذخيره نشد", f.errorString().toStdString());
}

} // namespace qelvan::db
