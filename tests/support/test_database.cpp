/*
 * Makes throw-away databases for tests: a SQLite file in a temporary folder, or a randomly named
 * PostgreSQL database on the server that QELVAN_TEST_PG points to. The constructor only builds the
 * connection string. open or openBare creates the database. The destructor drops a PostgreSQL one
 * by connecting to the server's maintenance database, since PostgreSQL will not drop the database
 * a connection is using.
 */
#include "support/test_database.h"

#include "db/endpoint.h"
#include "db/postgres_dialect.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <stdexcept>

namespace qelvan::testing {

namespace {

QString pgBase()
{
    return qEnvironmentVariable("QELVAN_TEST_PG");
}

// Runs statements on the server's maintenance database.
void maintenance(const QStringList& statements)
{
    db::Endpoint endpoint = db::Endpoint::parse(pgBase());
    endpoint.catalog = db::PostgresDialect::kMaintenanceDatabase;
    // A new connection name on every call, so repeated calls never collide with a connection Qt
    // still has registered.
    const QString name = "test-maintenance-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase("QPSQL", name);
        db::PostgresDialect().configure(conn, endpoint);
        if (!conn.open())
            throw std::runtime_error(conn.lastError().text().toStdString());
        QSqlQuery q(conn);
        for (const QString& s : statements)
            if (!q.exec(s))
                throw std::runtime_error(q.lastError().text().toStdString());
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

std::string EngineName(const ::testing::TestParamInfo<TestEngine>& info)
{
    return info.param == TestEngine::SQLite ? "SQLite" : "PostgreSQL";
}

std::vector<TestEngine> TestEngines()
{
    return {TestEngine::SQLite, TestEngine::PostgreSQL};
}

bool EngineAvailable(TestEngine engine)
{
    return engine == TestEngine::SQLite || !pgBase().isEmpty();
}

ScratchDatabase::ScratchDatabase(TestEngine engine)
    : engine_(engine)
{
    if (engine == TestEngine::SQLite) {
        // The file does not exist yet; Database::open or openBare creates it inside the temporary
        // folder.
        connection_ = "Provider=SQLite;Data Source=" + dir_.filePath("IODB.sqlite");
        return;
    }
    db::Endpoint endpoint = db::Endpoint::parse(pgBase());
    // Id128 gives 32 hex digits with no braces or dashes, so the name is "qt_" plus 20 random hex
    // digits.
    catalog_ = "qt_" + QUuid::createUuid().toString(QUuid::Id128).left(20);
    endpoint.catalog = catalog_;
    connection_ = endpoint.toString();
}

ScratchDatabase::~ScratchDatabase()
{
    if (engine_ == TestEngine::PostgreSQL) {
        try {
            // WITH (FORCE) ends sessions still connected to the database, so a connection a test
            // left open does not block the drop.
            maintenance({"DROP DATABASE IF EXISTS \"" + catalog_ + "\" WITH (FORCE)"});
        } catch (const std::exception&) {
            // A leftover database on a throw-away server is harmless.
        }
    }
}

db::Database ScratchDatabase::openBare() const
{
    if (engine_ == TestEngine::PostgreSQL)
        maintenance({"CREATE DATABASE \"" + catalog_ + "\""});
    else
        QFile(db::Endpoint::parse(connection_).dataSource).open(QIODevice::WriteOnly);
    return db::Database::open(connection_, db::Database::Schema::AsIs);
}

} // namespace qelvan::testing
