#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace qelvan::db {

class Database;

// Inserts many rows with multi-row INSERT statements, each prepared once and
// reused, so a large write costs few round trips. Call flush() at the end;
// rows not flushed are dropped. The caller owns the transaction.
class BatchInsert {
public:
    BatchInsert(Database& db, const QString& table, const QStringList& columns);

    // One value per column, in column order.
    void add(const QVariantList& row);
    // Writes the rows held so far.
    void flush();
    int64_t written() const { return written_; }

private:
    QString statement(int rows) const;
    void execute(QSqlQuery& query, int rows);

    Database& db_;
    QString table_;
    QStringList columns_;
    int rowsPerStatement_ = 1;
    std::optional<QSqlQuery> full_;
    std::vector<QVariant> pending_;
    int pendingRows_ = 0;
    int64_t written_ = 0;
};

} // namespace qelvan::db
