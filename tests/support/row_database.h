#pragma once

// For offscreen window tests driven by QTest data rows: one row per engine,
// and a fresh database of the current row's engine.

#include "support/test_database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <stdexcept>

Q_DECLARE_METATYPE(qelvan::testing::TestEngine)

namespace qelvan::testing {

// The data column "engine": SQLite, and PostgreSQL (skipped without a server).
inline void AddEngineRows()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::newRow("sqlite") << TestEngine::SQLite;
    QTest::newRow("postgresql") << TestEngine::PostgreSQL;
}

class RowDatabase {
public:
    // A fresh database of the current row's engine; false without a server.
    bool open()
    {
        QFETCH(TestEngine, engine);
        reset();
        if (!EngineAvailable(engine))
            return false;
        scratch_ = std::make_unique<ScratchDatabase>(engine);
        db_ = std::make_unique<db::Database>(scratch_->open());
        return true;
    }
    void reset()
    {
        db_.reset();
        scratch_.reset();
    }

    db::Database& operator*() const { return *db_; }
    db::Database* operator->() const { return db_.get(); }

    // Runs a statement; one that fails fails the test.
    void exec(const QString& sql, const QVariantList& values = {}) const { run(sql, values); }

    // The first value of a query; a query that fails or finds nothing fails the test.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery q = run(sql, values);
        if (!q.next())
            throw std::runtime_error("no row: " + sql.toStdString());
        return q.value(0);
    }

private:
    QSqlQuery run(const QString& sql, const QVariantList& values) const
    {
        QSqlQuery q(db_->sql());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw std::runtime_error(sql.toStdString() + ": " + q.lastError().text().toStdString());
        return q;
    }

    std::unique_ptr<ScratchDatabase> scratch_;
    std::unique_ptr<db::Database> db_;
};

} // namespace qelvan::testing
