// The engines' own bulk path (prepared insert on SQLite, COPY on PostgreSQL,
// native reads) stores and reads exactly what Qt's generic path does, keeps
// the row-failure semantics, and leaves the connection usable.

#include "core/user_error.h"
#include "db/batch_insert.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/postgres_dialect.h"
#include "support/test_database.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace qelvan::db {
namespace {

using testing::EngineTest;

const QStringList kColumns{"K", "I", "S", "R", "T", "D", "B"};

class BulkPathTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        db_ = std::make_unique<Database>(scratch().open());
        const Dialect& d = db_->dialect();
        auto type = [&](ColumnType t, int length = 0) {
            return d.columnType(ColumnDef{"x", t, length, false, false, {}, {}});
        };
        for (const char* table : {"qt_rows", "bulk_rows"})
            db_->exec(
                QString("CREATE TABLE %1 (K integer, I %2, S %3, R %4, T %5, D %6, B %7)")
                    .arg(table, type(ColumnType::BigInt), type(ColumnType::SmallInt), type(ColumnType::Float),
                        type(ColumnType::NVarChar, 50), type(ColumnType::DateTime), type(ColumnType::Image)));
        db_->exec("CREATE UNIQUE INDEX UX_bulk_rows_I ON bulk_rows (I)");
    }
    Database& db() { return *db_; }

    // Every row of the table in key order, as Qt reads it.
    std::vector<QVariantList> rowsOf(const QString& table)
    {
        QSqlQuery q(db().sql());
        if (!q.exec("SELECT " + kColumns.join(", ") + " FROM " + table + " ORDER BY K"))
            throw std::runtime_error(q.lastError().text().toStdString());
        std::vector<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < kColumns.size(); ++c)
                row << q.value(c);
            rows.push_back(row);
        }
        return rows;
    }

    void qtInsert(const QVariantList& row)
    {
        QSqlQuery q(db().sql());
        q.prepare("INSERT INTO qt_rows (" + kColumns.join(", ") + ") VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (const QVariant& v : row)
            q.addBindValue(v);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }

private:
    std::unique_ptr<Database> db_;
};

// Values that differ in how they are written: signs, fractions, NULLs of
// each kind, escapes, Persian text, date-times on both sides of the zero date.
std::vector<QVariantList> cases(const Database& db)
{
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char>(i);
    return {
        {1, 0, 0, 0.0, QString(""), db.dateTimeParam(0.0), QByteArray("")},
        {2, QVariant(), QVariant(), QVariant(), QString(), QVariant(), QByteArray()},
        {3, qlonglong(-9'000'000'000'000LL), -32768, 0.1, QString("tab\there\nline\\back\rret"),
            db.dateTimeParam(-0.25), allBytes},
        {4, qlonglong(9'000'000'000'000LL), 32767, -2.5e-300, QString("نام خانوادگي، ۱۴۰۳/۰۷/۰۱"),
            db.dateTimeParam(45'567.123456789), QByteArray("\\N\t\n")},
        {5, 1, 0, 1.0 / 3.0, QString("\\N"), db.dateTimeParam(1.5), QByteArray(1, '\0')},
        {6, 7, 8, 123456789.125, QString("  blanks  "), db.dateTimeParam(-1.75), QVariant()},
    };
}

TEST_P(BulkPathTest, StoresTheSameValuesAsQtsGenericPath)
{
    Transaction tx(db());
    BatchInsert bulk(db(), "bulk_rows", kColumns);
    for (const QVariantList& row : cases(db())) {
        qtInsert(row);
        bulk.add(row);
    }
    bulk.flush();
    tx.commit();
    EXPECT_EQ(bulk.written(), static_cast<int64_t>(cases(db()).size()));
    const auto expected = rowsOf("qt_rows");
    const auto actual = rowsOf("bulk_rows");
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r)
        for (int c = 0; c < kColumns.size(); ++c) {
            EXPECT_EQ(actual[r][c].isNull(), expected[r][c].isNull()) << "row " << r << " column " << c;
            EXPECT_EQ(actual[r][c], expected[r][c]) << "row " << r << " column " << c;
        }
}

// How a writer sends: held until flush(), streamed as text, streamed in the
// server's binary form.
enum class Send { Held, Streamed, Binary };

void prepare(BatchInsert& bulk, Send send)
{
    if (send == Send::Streamed)
        bulk.streamUntilFlush();
    else if (send == Send::Binary)
        bulk.streamBinaryUntilFlush();
}

TEST_P(BulkPathTest, TypedValuesStoreWhatTheirVariantsStore)
{
    for (const Send send : {Send::Held, Send::Streamed, Send::Binary}) {
        SCOPED_TRACE(static_cast<int>(send));
        db().exec("DELETE FROM qt_rows");
        db().exec("DELETE FROM bulk_rows");
        {
            Transaction tx(db());
            BatchInsert bulk(db(), "bulk_rows", kColumns);
            prepare(bulk, send);
            RowWriter& w = bulk.rows();
            for (const QVariantList& row : cases(db())) {
                qtInsert(row);
                w.integer(row[0].toLongLong());
                row[1].isNull() ? w.null() : w.integer(row[1].toLongLong());
                row[2].isNull() ? w.null() : w.integer(row[2].toLongLong());
                row[3].isNull() ? w.null() : w.real(row[3].toDouble());
                row[4].toString().isNull() ? w.null() : w.text(row[4].toString());
                row[5].isNull() ? w.null() : w.dateTime(db().dateTimeValue(row[5]));
                if (row[6].toByteArray().isNull())
                    w.null();
                else
                    w.bytes(std::string_view(row[6].toByteArray().constData(), row[6].toByteArray().size()));
                w.endRow();
            }
            bulk.flush();
            tx.commit();
        }
        EXPECT_EQ(rowsOf("bulk_rows"), rowsOf("qt_rows"));
    }
}

// Variants through a binary stream: Qt's date-times and whole numbers in
// the floating column store what Qt's own binding stores.
TEST_P(BulkPathTest, VariantsInTheBinaryFormStoreWhatQtStores)
{
    {
        Transaction tx(db());
        BatchInsert bulk(db(), "bulk_rows", kColumns);
        bulk.streamBinaryUntilFlush();
        std::vector<QVariantList> rows = cases(db());
        rows.push_back({7, 9, 10, 42, QString("x"),
            QDateTime(QDate(1403, 1, 1), QTime(23, 59, 59, 999), Qt::UTC), QVariant()});
        for (const QVariantList& row : rows) {
            qtInsert(row);
            bulk.add(row);
        }
        bulk.flush();
        tx.commit();
    }
    EXPECT_EQ(rowsOf("bulk_rows"), rowsOf("qt_rows"));
}

// A value the binary form cannot take as its column's type fails the write
// with the column named, stores none of its rows, and leaves the connection
// usable (after the caller's rollback).
TEST_P(BulkPathTest, AValueTheBinaryFormCannotTakeFailsTheWrite)
{
    if (db().dialect().engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "the binary form is the shared server's";
    struct Case {
        const char* what;
        std::function<void(RowWriter&)> write; // values after K's, up to the fault
        const char* detail;
    };
    const std::vector<Case> cases{
        {"smallint out of range",
            [](RowWriter& w) {
                w.integer(1);
                w.integer(40'000);
            },
            "bulk_rows.S: value \"40000\" is out of range for type smallint"},
        {"text for a number",
            [](RowWriter& w) {
                w.integer(1);
                w.text(std::string_view("12"));
            },
            "bulk_rows.S: a text value for a smallint column"},
        {"fraction for a whole number", [](RowWriter& w) { w.real(1.5); },
            "bulk_rows.I: invalid input syntax for type bigint: \"1.5\""},
        {"a date-time text of another form",
            [](RowWriter& w) {
                w.integer(1);
                w.integer(0);
                w.real(0);
                w.null();
                w.text(std::string_view("1403/01/01 08:00"));
            },
            "bulk_rows.D: a date-time text not of the form yyyy-MM-dd HH:mm:ss.zzz"},
        {"values short",
            [](RowWriter& w) {
                for (int c = 0; c < 5; ++c)
                    w.null();
            },
            "bulk_rows.B: fewer values than columns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string detail;
        {
            Transaction tx(db());
            BatchInsert bulk(db(), "bulk_rows", kColumns);
            bulk.streamBinaryUntilFlush();
            RowWriter& w = bulk.rows();
            try {
                // Enough good rows first that some have gone to the server.
                const QByteArray filler(2'000, 'x');
                for (int k = 0; k < 3'000; ++k) {
                    w.integer(k);
                    w.integer(k);
                    w.integer(0);
                    w.real(0);
                    w.text(std::string_view("ن"));
                    w.dateTime(k);
                    w.bytes(std::string_view(filler.constData(), filler.size()));
                    w.endRow();
                }
                w.integer(3'000);
                c.write(w);
                w.endRow();
                bulk.flush();
                tx.commit();
            } catch (const UserError& e) {
                detail = e.detail();
            }
        }
        EXPECT_EQ(detail, c.detail);
        EXPECT_TRUE(rowsOf("bulk_rows").empty());
    }
}

TEST_P(BulkPathTest, NativeReadsGiveWhatQtReads)
{
    for (const QVariantList& row : cases(db()))
        qtInsert(row);
    const auto expected = rowsOf("qt_rows");
    const auto reader = db().dialect().rowReader(
        db().sql(), "SELECT " + kColumns.join(", ") + " FROM qt_rows WHERE K >= ? ORDER BY K", {1});
    size_t r = 0;
    while (reader->next()) {
        ASSERT_LT(r, expected.size());
        const QVariantList& e = expected[r];
        for (int c = 0; c < kColumns.size(); ++c)
            EXPECT_EQ(reader->isNull(c), e[c].isNull()) << "row " << r << " column " << c;
        EXPECT_EQ(reader->integer(1), e[1].toLongLong());
        EXPECT_EQ(reader->integer(2), e[2].toLongLong());
        EXPECT_EQ(reader->real(3), e[3].toDouble());
        EXPECT_EQ(reader->qstring(4), e[4].toString());
        EXPECT_EQ(reader->dateTime(5), db().dateTimeValue(e[5])) << "row " << r;
        ++r;
    }
    EXPECT_EQ(r, expected.size());
    EXPECT_FALSE(reader->next());
}

TEST_P(BulkPathTest, AReaderLeftEarlyLeavesTheConnectionUsable)
{
    for (int k = 0; k < 50; ++k)
        qtInsert({k, k, 0, 0.0, QString("x"), db().dateTimeParam(0.0), QVariant()});
    {
        const auto reader = db().dialect().rowReader(db().sql(), "SELECT K FROM qt_rows ORDER BY K", {});
        ASSERT_TRUE(reader->next());
        EXPECT_EQ(reader->integer(0), 0);
    }
    QSqlQuery q(db().sql());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM qt_rows")) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 50);
}

TEST_P(BulkPathTest, RefusedRowsAreReportedAndTheOthersKept)
{
    // Many rows, so the server takes them in more than one part; two of them
    // repeat a unique value.
    const int rows = 3000;
    const QString filler(400, QChar(u'ن'));
    std::vector<int64_t> refused;
    Transaction tx(db());
    BatchInsert bulk(db(), "bulk_rows", kColumns);
    bulk.setRowFailureHandler([&](int64_t row, const QString& error) {
        refused.push_back(row);
        EXPECT_FALSE(error.isEmpty());
    });
    for (int k = 0; k < rows; ++k) {
        const int unique = k == 1234 ? 5 : k == 2999 ? 6 : k;
        bulk.add({k, unique, 0, 0.0, filler.left(50), db().dateTimeParam(k), QVariant()});
    }
    bulk.flush();
    tx.commit();
    EXPECT_EQ(refused, (std::vector<int64_t>{1234, 2999}));
    EXPECT_EQ(bulk.written(), rows - 2);
    EXPECT_EQ(rowsOf("bulk_rows").size(), static_cast<size_t>(rows - 2));
}

TEST_P(BulkPathTest, WithoutAHandlerARefusedRowFailsTheWrite)
{
    Transaction tx(db());
    BatchInsert bulk(db(), "bulk_rows", kColumns);
    EXPECT_THROW(
        {
            bulk.add({1, 1, 0, 0.0, QString("a"), db().dateTimeParam(0), QVariant()});
            bulk.add({2, 1, 0, 0.0, QString("b"), db().dateTimeParam(0), QVariant()});
            bulk.flush();
        },
        UserError);
}

TEST_P(BulkPathTest, RowsHeldUntilFlushGoInTheCallersTransaction)
{
    {
        Transaction tx(db());
        BatchInsert bulk(db(), "bulk_rows", kColumns);
        for (int k = 0; k < 10; ++k)
            bulk.add({k, k, 0, 0.0, QString("x"), db().dateTimeParam(0), QVariant()});
        bulk.flush();
        EXPECT_EQ(rowsOf("bulk_rows").size(), 10u);
        // Not committed: rolled back.
    }
    EXPECT_TRUE(rowsOf("bulk_rows").empty());
}

// Rows streamed in one statement held open until flush(), beyond the size at
// which the writer sends: all of them stored; a refusal anywhere fails the
// flush; a writer dropped unflushed stores nothing. Each time the connection
// serves the next statement.
TEST_P(BulkPathTest, StreamedRowsAreStoredWholeOrNotAtAll)
{
    const int rows = 3'000; // about 12 MB of COPY text: more than two sends
    const QByteArray filler(2'000, 'x');
    enum class End { Flush, Refused, Dropped };
    for (const Send send : {Send::Streamed, Send::Binary})
        for (const End end : {End::Flush, End::Refused, End::Dropped}) {
            SCOPED_TRACE(static_cast<int>(send) * 10 + static_cast<int>(end));
            db().exec("DELETE FROM bulk_rows");
            bool refused = false;
            {
                Transaction tx(db());
                {
                    BatchInsert bulk(db(), "bulk_rows", kColumns);
                    prepare(bulk, send);
                    // The refusal comes as the row goes or at the flush.
                    try {
                        for (int k = 0; k < rows; ++k) {
                            const int unique = end == End::Refused && k == rows - 10 ? 3 : k;
                            bulk.add({k, unique, 0, 0.0, QString("ن"), db().dateTimeParam(k), filler});
                        }
                        if (end != End::Dropped)
                            bulk.flush();
                    } catch (const UserError&) {
                        refused = true;
                    }
                }
                // A dropped writer's transaction rolls back after the writer goes.
                if (end == End::Flush)
                    tx.commit();
            }
            EXPECT_EQ(refused, end == End::Refused);
            EXPECT_EQ(rowsOf("bulk_rows").size(), end == End::Flush ? static_cast<size_t>(rows) : 0u);
        }
}

QELVAN_INSTANTIATE_ENGINES(BulkPathTest);

// The server's date-time texts are the value's date and time of day to the
// millisecond, on both sides of the zero date.
TEST(PostgresTimestampText, IsTheDateAndTimeOfTheValue)
{
    for (double days : {0.0, 1.5, -0.25, -1.75, 45'567.123456789, 2'958'465.999, -693'593.0, 0.0000001}) {
        std::string text;
        PostgresDialect::appendTimestamp(text, days);
        const QDateTime expected = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)
                                       .addMSecs(std::llround(days * 86'400'000.0));
        EXPECT_EQ(QString::fromStdString(text), expected.toString(u"yyyy-MM-dd HH:mm:ss.zzz")) << days;
    }
}

} // namespace
} // namespace qelvan::db
