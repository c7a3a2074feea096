#pragma once

#include "db/database.h"

#include <QSqlQuery>
#include <QVariantList>

namespace qelvan::db {

// Prepares, binds `values` in order and runs: the executed query, to read.
// Throws UserError as Database::run does.
inline QSqlQuery RunStatement(Database& db, const QString& statement, const QVariantList& values = {})
{
    QSqlQuery q = db.prepare(statement);
    for (const QVariant& v : values)
        q.addBindValue(v);
    Database::run(q);
    return q;
}

// The first column of the first row as an int; 0 when there is no row.
inline int CountOf(Database& db, const QString& statement, const QVariantList& values = {})
{
    QSqlQuery q = RunStatement(db, statement, values);
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace qelvan::db
