#include "db/endpoint.h"

#include "core/user_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace qelvan::db {

namespace {

const QString kPathPlaceholder = QStringLiteral("%path%");

QString firstLine(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.startsWith(QChar(0xFEFF)))
        line.remove(0, 1);
    return line;
}

} // namespace

Endpoint Endpoint::parse(const QString& text)
{
    Endpoint endpoint;
    QString provider;
    for (const QString& pair : text.split(';', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = pair.left(eq).trimmed().toLower();
        const QString value = pair.mid(eq + 1).trimmed();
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
        return "Provider=SQLite;Data Source=" + dataSource;
    return QString("Provider=PostgreSQL;Data Source=%1,%2;Initial Catalog=%3;User ID=%4;Password=%5")
        .arg(dataSource)
        .arg(port)
        .arg(catalog, user, password);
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
    return text.replace(at, kPathPlaceholder.size(), dir);
}

QString DefaultConnectionString()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return "Provider=SQLite;Data Source=" + QDir(dir).filePath("IODB.sqlite");
}

QString ResolveConnectionString(const QString& commandLine, const QString& programDir)
{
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

void WriteConnectionFile(const QString& path, const QString& connectionString)
{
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
