#include "db/batch_insert.h"

#include "core/user_error.h"
#include "db/database.h"

#include <QSqlError>

#include <algorithm>

namespace qelvan::db {

namespace {

// The Qt drivers look bound values up by position in a list, so a statement
// with many thousands of them costs quadratic time; about a thousand per
// statement is fastest on both engines.
constexpr int kMaxParameters = 1000;
constexpr int kMaxRows = 500;

} // namespace

BatchInsert::BatchInsert(Database& db, const QString& table, const QStringList& columns)
    : db_(db)
    , table_(table)
    , columns_(columns)
    , rowsPerStatement_(
          std::clamp(kMaxParameters / std::max<int>(1, static_cast<int>(columns.size())), 1, kMaxRows))
{
    pending_.reserve(static_cast<size_t>(rowsPerStatement_) * static_cast<size_t>(columns_.size()));
    native_ = db_.dialect().rowWriter(db_.sql(), table_, columns_);
}

QString BatchInsert::statement(int rows) const
{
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
    if (native_) {
        // A failed single-row insert undoes only itself, so a refused row can
        // be reported and the others kept, as the batched path does.
        try {
            native_->write(row.constData());
            ++written_;
        } catch (const UserError& e) {
            if (!onRowFailure_)
                throw;
            onRowFailure_(added_, QString::fromStdString(e.detail()));
        }
        ++added_;
        return;
    }
    for (const QVariant& v : row)
        pending_.push_back(v);
    if (++pendingRows_ == rowsPerStatement_) {
        if (!full_)
            full_ = db_.prepare(statement(rowsPerStatement_));
        execute(*full_, pendingRows_);
    }
}

void BatchInsert::flush()
{
    if (pendingRows_ == 0)
        return;
    QSqlQuery rest = db_.prepare(statement(pendingRows_));
    execute(rest, pendingRows_);
}

void BatchInsert::execute(QSqlQuery& query, int rows)
{
    for (int i = 0; i < static_cast<int>(pending_.size()); ++i)
        query.bindValue(i, pending_[static_cast<size_t>(i)]);
    if (!onRowFailure_) {
        Database::run(query);
        written_ += rows;
    } else {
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
                    onRowFailure_(added_ + r, error);
                }
            }
        }
    }
    added_ += rows;
    pending_.clear();
    pendingRows_ = 0;
}

} // namespace qelvan::db
