/*
 * Writes many rows into one table, either through a RowWriter supplied by the dialect or by
 * gathering rows into multi-row INSERT statements. rows() always returns a RowWriter: the
 * dialect's own, or QtRowWriter, which turns each typed value into a QVariant and passes the
 * finished row to addThroughQt(). addThroughQt() keeps values in pending_ until rowsPerStatement_
 * rows are gathered, then runs the reusable full-size statement. flush() runs one statement sized
 * to whatever rows are left. With a failure handler, execute() wraps each statement in a savepoint
 * and falls back to single-row inserts.
 */
#include "db/batch_insert.h"

#include "core/user_error.h"
#include "db/database.h"
#include "db/postgres_dialect.h"

#include <QSqlError>

#include <algorithm>

namespace qelvan::db {

namespace {

// The Qt drivers look bound values up by position in a list, so a statement
// with many thousands of them costs quadratic time; about a thousand per
// statement is fastest on both engines.
constexpr int kMaxParameters = 1000;
// An upper bound on rows per statement, even for tables with only one or two columns.
constexpr int kMaxRows = 500;

} // namespace

// The typed path for an engine without a writer of its own: the values become
// the variants Qt binds.
class QtRowWriter : public RowWriter {
public:
    explicit QtRowWriter(BatchInsert& owner)
        : owner_(owner)
    {
    }
    void null() override { row_ << QVariant(); }
    void integer(int64_t value) override { row_ << QVariant(static_cast<qlonglong>(value)); }
    void real(double value) override { row_ << value; }
    void text(std::string_view utf8) override
    {
        row_ << QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    void bytes(std::string_view data) override
    {
        row_ << QByteArray(data.data(), static_cast<qsizetype>(data.size()));
    }
    void dateTime(double days) override { row_ << owner_.db_.dateTimeParam(days); }
    void endRow() override
    {
        owner_.addThroughQt(row_);
        row_.clear();
    }

protected:
    void timestamp(const QDateTime& value) override { row_ << value; }

private:
    BatchInsert& owner_;
    QVariantList row_;
};

BatchInsert::BatchInsert(Database& db, const QString& table, const QStringList& columns)
    : db_(db)
    , table_(table)
    , columns_(columns)
    , rowsPerStatement_(
          std::clamp(kMaxParameters / std::max<int>(1, static_cast<int>(columns.size())), 1, kMaxRows))
{
    pending_.reserve(static_cast<size_t>(rowsPerStatement_) * static_cast<size_t>(columns_.size()));
    // A null writer means the dialect has no bulk path of its own, so the QVariant path below is
    // used.
    native_ = db_.dialect().rowWriter(db_.sql(), table_, columns_);
    if (!native_)
        qtWriter_ = std::make_unique<QtRowWriter>(*this);
    writer_ = native_ ? native_.get() : qtWriter_.get();
}

void BatchInsert::setRowFailureHandler(std::function<void(int64_t row, const QString& error)> handler)
{
    // The handler is kept here as well, because execute() on the Qt path reads it; the native
    // writer gets its own copy.
    onRowFailure_ = handler;
    if (native_)
        native_->setRowFailureHandler(std::move(handler));
}

int64_t BatchInsert::written() const
{
    return native_ ? native_->written() : written_;
}

QString BatchInsert::statement(int rows) const
{
    // Example: three columns give "(?, ?, ?)", and two rows join as "(?, ?, ?), (?, ?, ?)".
    QString marks = "(" + QString("?, ").repeated(static_cast<int>(columns_.size()) - 1) + "?)";
    QStringList all;
    all.reserve(rows);
    for (int r = 0; r < rows; ++r)
        all << marks;
    return "INSERT INTO " + table_ + " (" + columns_.join(", ") + ") VALUES " + all.join(", ");
}

void BatchInsert::add(const QVariantList& row)
{
    Q_ASSERT(row.size() == columns_.size());
    if (native_)
        native_->write(row.constData(), row.size());
    else
        addThroughQt(row);
}

void BatchInsert::addThroughQt(const QVariantList& row)
{
    Q_ASSERT(row.size() == columns_.size());
    for (const QVariant& v : row)
        pending_.push_back(v);
    // The full-size statement is prepared on the first full batch and reused for every later one,
    // since its number of placeholders never changes.
    if (++pendingRows_ == rowsPerStatement_) {
        if (!full_)
            full_ = db_.prepare(statement(rowsPerStatement_));
        execute(*full_, pendingRows_);
    }
}

void BatchInsert::streamUntilFlush()
{
    // Streaming is started only for a native writer and only without a failure handler. In every
    // other case rows keep the batched path.
    if (native_ && !onRowFailure_)
        PostgresDialect::streamRows(*native_);
}

void BatchInsert::streamBinaryUntilFlush()
{
    if (native_ && !onRowFailure_)
        PostgresDialect::streamRows(*native_, PostgresDialect::Wire::Binary);
}

void BatchInsert::flush()
{
    if (native_) {
        native_->flush();
        return;
    }
    // Nothing is left when the last batch filled exactly. statement(0) would end in an empty
    // VALUES list.
    if (pendingRows_ == 0)
        return;
    // The remainder gets a statement of its own, because its row count differs from
    // rowsPerStatement_.
    QSqlQuery rest = db_.prepare(statement(pendingRows_));
    execute(rest, pendingRows_);
}

void BatchInsert::execute(QSqlQuery& query, int rows)
{
    // pending_ holds the rows one after another, so value i belongs to row i / columns and column
    // i % columns. This matches the placeholder order of statement().
    for (int i = 0; i < static_cast<int>(pending_.size()); ++i)
        query.bindValue(i, pending_[static_cast<size_t>(i)]);
    if (!onRowFailure_) {
        // run() throws on failure, which leaves written_, added_ and pending_ as they were.
        Database::run(query);
        written_ += rows;
    } else {
        // The savepoint lets a failed batch be undone without ending the caller's transaction,
        // which PostgreSQL otherwise marks as aborted after an error.
        db_.exec("SAVEPOINT qelvan_batch");
        if (query.exec()) {
            db_.exec("RELEASE SAVEPOINT qelvan_batch");
            written_ += rows;
        } else {
            db_.exec("ROLLBACK TO SAVEPOINT qelvan_batch");
            db_.exec("RELEASE SAVEPOINT qelvan_batch");
            QSqlQuery single = db_.prepare(statement(1));
            const int columns = static_cast<int>(columns_.size());
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c)
                    single.bindValue(c, pending_[static_cast<size_t>(r * columns + c)]);
                db_.exec("SAVEPOINT qelvan_row");
                if (single.exec()) {
                    db_.exec("RELEASE SAVEPOINT qelvan_row");
                    ++written_;
                } else {
                    const QString error = single.lastError().text();
                    db_.exec("ROLLBACK TO SAVEPOINT qelvan_row");
                    db_.exec("RELEASE SAVEPOINT qelvan_row");
                    // added_ does not yet count this batch, so added_ + r is the row's index over
                    // all rows added. Example: after two full batches of 142 rows, the fourth row
                    // of the third batch has index 287.
                    onRowFailure_(added_ + r, error);
                }
            }
        }
    }
    // added_ is raised only after the fallback, so the indexes reported above start from this
    // batch's first row.
    added_ += rows;
    pending_.clear();
    pendingRows_ = 0;
}

} // namespace qelvan::db
