#pragma once

#include <QString>

namespace qelvan::db {

enum class Engine { SQLite, PostgreSQL };

// A parsed connection string: "Provider=SQLite;Data Source=%path%IODB.sqlite"
// or "Provider=PostgreSQL;Data Source=host[,port];Initial Catalog=IODB;
// User ID=user;Password=secret". Keys are compared without case. As in the
// common connection-string syntax, a value in double or single quotes may
// hold ";" and "=", its own quote written twice: Password="a;b""c".
// toString() quotes every value that needs it.
struct Endpoint {
    Engine engine = Engine::SQLite;
    QString dataSource; // SQLite: the file; PostgreSQL: the host
    int port = 5432;
    QString catalog; // PostgreSQL database name
    QString user;
    QString password;

    // Throws UserError when the text names no known provider or lacks a data source.
    static Endpoint parse(const QString& text);
    QString toString() const;
    // For messages and logs: never shows the password.
    QString describe() const;
};

// The first "%path%" becomes the program's folder with its trailing separator.
QString ExpandPathPlaceholder(QString text, const QString& programDir);

// The connection string, looked for in this order: the command line, the
// environment variable QELVAN_DB, DBpath.txt beside the program, DBpath.txt
// in the per-user configuration folder; with none, a SQLite file in the
// per-user data folder. Only the first line of a file is read.
QString ResolveConnectionString(const QString& commandLine, const QString& programDir);

// A connection string kept in a file (`--db @FILE`), so that a password does
// not show in the process list: the file's first line. Throws UserError when
// the file cannot be read or that line is empty.
struct ConnectionFile {
    QString connectionString;
    bool readableByOthers = false; // its group or everyone may read it
};
ConnectionFile ReadConnectionFile(const QString& path);

inline constexpr const char* kConnectionFileExposed
    = "هشدار: فايل رشته اتصال %1 را کاربران ديگر هم مي توانند بخوانند؛ دسترسي آن را به مالک محدود کنيد";

// The default embedded database of this user.
QString DefaultConnectionString();

// Writes DBpath.txt (the one line), readable by its owner only.
void WriteConnectionFile(const QString& path, const QString& connectionString);

} // namespace qelvan::db
