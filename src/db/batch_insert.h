#pragma once

#include "db/dialect.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qelvan::db {

class Database;

// Inserts many rows through the engine's own bulk path (one prepared insert
// on SQLite, COPY on PostgreSQL), else with multi-row INSERT statements, each
// prepared once and reused, so a large write costs few round trips. Call
// flush() at the end; rows not flushed are dropped. The caller owns the
// transaction.
class BatchInsert {
public:
    BatchInsert(Database& db, const QString& table, const QStringList& columns);

    // With a handler, a statement that fails is undone to a savepoint and its
    // rows are tried one by one: rows that fail are reported by their index
    // (counting from 0 over all rows added) and the others are written.
    void setRowFailureHandler(std::function<void(int64_t row, const QString& error)> handler);

    // One value per column, in column order.
    void add(const QVariantList& row);
    // The typed path, for writers of many rows: each row's values in column
    // order, then endRow(); no QVariant on the way where the engine has a
    // writer of its own. Rows count with those of add().
    RowWriter& rows() { return *writer_; }
    // Rows go to the server as they come, in one statement held open until
    // flush(), so that it stores them while the caller makes more: until
    // then the connection takes no other statement. Without a row failure
    // handler only, and on engines with such a statement (PostgreSQL's COPY).
    void streamUntilFlush();
    // The same, the values in the server's own binary form where it has one
    // (PostgreSQL), which it stores without parsing them: each value must come
    // through the call of its column's type (integer for integer columns,
    // dateTime for date-times, text for texts), else the write fails.
    void streamBinaryUntilFlush();
    // Writes the rows held so far.
    void flush();
    int64_t written() const;

private:
    friend class QtRowWriter;
    void addThroughQt(const QVariantList& row);
    QString statement(int rows) const;
    void execute(QSqlQuery& query, int rows);

    Database& db_;
    QString table_;
    QStringList columns_;
    int rowsPerStatement_ = 1;
    std::optional<QSqlQuery> full_;
    // The engine's own writer, when it has one: rows go to it as added.
    std::unique_ptr<RowWriter> native_;
    // native_, or the typed path into the statements above.
    std::unique_ptr<RowWriter> qtWriter_;
    RowWriter* writer_ = nullptr;
    std::vector<QVariant> pending_;
    int pendingRows_ = 0;
    int64_t written_ = 0;
    int64_t added_ = 0; // rows handed to execute() so far
    std::function<void(int64_t, const QString&)> onRowFailure_;
};

} // namespace qelvan::db
