#pragma once

// A fresh database per test, on each engine: SQLite in a temporary folder,
// and PostgreSQL when QELVAN_TEST_PG names a server (a new database there,
// dropped afterwards).

#include "db/database.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qelvan::testing {

enum class TestEngine { SQLite, PostgreSQL };

std::string EngineName(const ::testing::TestParamInfo<TestEngine>& info);
std::vector<TestEngine> TestEngines();
// SQLite always; PostgreSQL when QELVAN_TEST_PG names a server.
bool EngineAvailable(TestEngine engine);

class ScratchDatabase {
public:
    explicit ScratchDatabase(TestEngine engine);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    // A connection string to a database that does not exist yet.
    const QString& connectionString() const { return connection_; }
    // Opens (and on first use creates) the database.
    db::Database open() const { return db::Database::open(connection_); }
    // An empty database with none of the program's tables.
    db::Database openBare() const;

private:
    TestEngine engine_;
    QTemporaryDir dir_;
    QString connection_;
    QString catalog_;
};

// Base for tests that run once per engine.
class EngineTest : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override
    {
        if (!EngineAvailable(GetParam()))
            GTEST_SKIP() << "QELVAN_TEST_PG is not set";
        scratch_ = std::make_unique<ScratchDatabase>(GetParam());
    }
    void TearDown() override { scratch_.reset(); }
    ScratchDatabase& scratch() { return *scratch_; }

private:
    std::unique_ptr<ScratchDatabase> scratch_;
};

#define QELVAN_INSTANTIATE_ENGINES(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(::qelvan::testing::TestEngines()),          \
        ::qelvan::testing::EngineName)

} // namespace qelvan::testing
