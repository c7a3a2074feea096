/*
 * Builds the DDL text the engines share, turns QVariant values into the native calls of a
 * RowWriter, and reads query results through Qt where an engine has no native reader. createTable
 * puts each column through the virtual columnDefinition, which asks the engine for columnType and
 * referenceTarget, and then appends the createIndex statements. RowWriter::write classifies each
 * value with KindOf, which builds on IsNullValue, and sends it to the matching virtual call before
 * endRow.
 */
#include "db/dialect.h"

#include "core/user_error.h"
#include "db/messages.h"
#include "db/native_value.h"
#include "db/postgres_dialect.h"
#include "db/sqlite_dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

namespace qelvan::db {

// Clauses go in the order name, type, NOT NULL, DEFAULT, REFERENCES. The default value is pasted
// in as SQL text, so it must already be a literal or expression the engine accepts.
QString Dialect::columnDefinition(const TableDef& table, const ColumnDef& column) const
{
    QString text = column.name + " " + columnType(column);
    if (column.notNull)
        text += " NOT NULL";
    if (!column.defaultValue.isEmpty())
        text += " DEFAULT " + column.defaultValue;
    if (!column.references.isEmpty())
        text += " REFERENCES " + referenceTarget(table, column.references);
    return text;
}

QString Dialect::referenceTarget(const TableDef& table, const QString& reference) const
{
    return table.schema.isEmpty() ? reference : table.schema + "." + reference;
}

QStringList Dialect::createTable(const TableDef& table) const
{
    QStringList parts;
    for (const ColumnDef& c : table.columns)
        parts << columnDefinition(table, c);
    // The key constraint is named from the unqualified table name: table Emp with key Id gives
    // "CONSTRAINT PK_Emp PRIMARY KEY (Id)".
    if (!table.primaryKey.isEmpty())
        parts << "CONSTRAINT PK_" + table.name + " PRIMARY KEY (" + table.primaryKey.join(", ") + ")";
    // The CREATE TABLE statement comes first and the index statements follow it, so running the
    // list in order creates the table before its indexes.
    QStringList statements;
    statements << "CREATE TABLE " + table.qualifiedName() + " (" + parts.join(", ") + ")";
    for (const IndexDef& index : table.indexes)
        statements << createIndex(table, index);
    return statements;
}

QString Dialect::createIndex(const TableDef& table, const IndexDef& index) const
{
    // IF NOT EXISTS lets the statement run again without failing. A unique index IX_A over A and B
    // gives "CREATE UNIQUE INDEX IF NOT EXISTS IX_A ON <table> (A, B)".
    return QString("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
        .arg(index.unique ? "UNIQUE " : "", index.name, table.qualifiedName(), index.columns.join(", "));
}

QString Dialect::dropIndex(const TableDef& table, const QString& index) const
{
    // The index name is qualified with the table's schema when there is one, the same way
    // referenceTarget qualifies a foreign key; with no schema it stays bare.
    return "DROP INDEX IF EXISTS " + (table.schema.isEmpty() ? index : table.schema + "." + index);
}

QString Dialect::dropTable(const TableDef& table) const
{
    return "DROP TABLE IF EXISTS " + table.qualifiedName();
}

bool Dialect::beginTransaction(QSqlDatabase& db, bool writeNow, std::chrono::milliseconds wait) const
{
    Q_UNUSED(writeNow); // a server's writers lock what they write, row by row
    Q_UNUSED(wait);
    // This base version never waits and never returns false: a start the driver refuses throws
    // with the driver's error text.
    if (!db.transaction())
        throw UserError(kStatementFailed, db.lastError().text().toStdString());
    return true;
}

std::unique_ptr<Dialect> Dialect::create(Engine engine)
{
    if (engine == Engine::PostgreSQL)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

std::unique_ptr<RowWriter> Dialect::rowWriter(QSqlDatabase&, const QString&, const QStringList&) const
{
    return nullptr;
}

bool IsNullValue(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return true;
    // A variant holding a QString, QByteArray, QDateTime or QDate is judged by its payload, so a
    // null string counts as NULL while an empty but non-null one does not.
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime*>(v.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate*>(v.constData())->isNull();
    default:
        return false;
    }
}

ValueKind KindOf(const QVariant& v)
{
    if (IsNullValue(v))
        return ValueKind::Null;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Bool counts as an integer, so true and false are written through integer() as 1 and 0.
        return ValueKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Real;
    case QMetaType::QByteArray:
        return ValueKind::Bytes;
    case QMetaType::QDateTime:
        return ValueKind::DateTime;
    case QMetaType::QDate:
        return ValueKind::Date;
    case QMetaType::QTime:
        return ValueKind::Time;
    default:
        return ValueKind::Text;
    }
}

void RowWriter::text(const QString& value)
{
    // The UTF-8 buffer lives only for this call, so the string_view overload must use or copy the
    // bytes before it returns.
    const QByteArray utf8 = value.toUtf8();
    text(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void RowWriter::write(const QVariant* values, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        const QVariant& v = values[i];
        switch (KindOf(v)) {
        case ValueKind::Null:
            null();
            break;
        case ValueKind::Integer:
            integer(v.toLongLong());
            break;
        case ValueKind::Real:
            real(v.toDouble());
            break;
        case ValueKind::Bytes: {
            const QByteArray data = v.toByteArray();
            bytes(std::string_view(data.constData(), static_cast<size_t>(data.size())));
            break;
        }
        // A date-time goes to the protected timestamp() hook, which stores it as the engine's Qt
        // driver would, not through dateTime(days).
        case ValueKind::DateTime:
            timestamp(v.toDateTime());
            break;
        case ValueKind::Date:
            // Dates and times go as text: a date in ISO form yyyy-MM-dd, a time with milliseconds
            // such as 07:05:03.250.
            text(v.toDate().toString(Qt::ISODate));
            break;
        case ValueKind::Time:
            text(v.toTime().toString(u"hh:mm:ss.zzz"));
            break;
        case ValueKind::Text:
            text(v.toString());
            break;
        }
    }
    // endRow runs once after the loop, even when count is 0, so an empty call still ends a row.
    endRow();
}

QString RowReader::qstring(int column) const
{
    const std::string_view t = text(column);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

namespace {

// Through Qt, for a connection without a native handle.
class QtRowReader : public RowReader {
public:
    QtRowReader(QSqlDatabase& db, const Dialect& dialect, const QString& sql, const QVariantList& params)
        : query_(db)
        , dialect_(dialect)
    {
        // Forward-only lets Qt drop each row once it has been read. The "?" parameters are bound
        // by position in list order, and preparation or execution failures throw before the first
        // next().
        query_.setForwardOnly(true);
        if (!query_.prepare(sql))
            throw UserError(kStatementFailed, query_.lastError().text().toStdString());
        for (const QVariant& v : params)
            query_.addBindValue(v);
        if (!query_.exec())
            throw UserError(kStatementFailed, query_.lastError().text().toStdString());
    }

    bool next() override
    {
        if (!query_.next())
            return false;
        const QSqlRecord record = query_.record();
        // The per-column cache is resized to this row's column count and marked empty, so text()
        // converts each column at most once per row and keeps its view valid until the next row.
        texts_.assign(static_cast<size_t>(record.count()), std::string());
        cached_.assign(static_cast<size_t>(record.count()), false);
        return true;
    }
    bool isNull(int column) const override { return query_.value(column).isNull(); }
    int64_t integer(int column) const override { return query_.value(column).toLongLong(); }
    double real(int column) const override { return query_.value(column).toDouble(); }
    std::string_view text(int column) const override
    {
        const auto at = static_cast<size_t>(column);
        if (!cached_[at]) {
            texts_[at] = query_.value(column).toString().toStdString();
            cached_[at] = true;
        }
        return texts_[at];
    }
    double dateTime(int column) const override { return dialect_.dateTimeValue(query_.value(column)); }

private:
    QSqlQuery query_;
    const Dialect& dialect_;
    mutable std::vector<std::string> texts_;
    mutable std::vector<bool> cached_;
};

} // namespace

std::unique_ptr<RowReader> Dialect::rowReader(
    QSqlDatabase& db, const QString& sql, const QVariantList& params) const
{
    // The reader holds a reference to this dialect for date-time conversion, so the dialect must
    // outlive it.
    return std::make_unique<QtRowReader>(db, *this, sql, params);
}

} // namespace qelvan::db
