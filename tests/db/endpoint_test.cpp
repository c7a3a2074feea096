#include "db/endpoint.h"

#include "core/user_error.h"
#include "db/database.h"
#include "db/messages.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qelvan::db {
namespace {

TEST(Endpoint, ParsesBothForms)
{
    const auto sqlite = Endpoint::parse("Provider=SQLite;Data Source=/data/IODB.sqlite");
    EXPECT_EQ(sqlite.engine, Engine::SQLite);
    EXPECT_EQ(sqlite.dataSource, "/data/IODB.sqlite");

    const auto pg = Endpoint::parse(
        "provider=PostgreSQL; Data Source=db.local,5433;Initial Catalog=IODB;User ID=clerk;Password=s3cr;et");
    EXPECT_EQ(pg.engine, Engine::PostgreSQL);
    EXPECT_EQ(pg.dataSource, "db.local");
    EXPECT_EQ(pg.port, 5433);
    EXPECT_EQ(pg.catalog, "IODB");
    EXPECT_EQ(pg.user, "clerk");
    EXPECT_FALSE(pg.describe().contains("s3cr")); // the password never shows
    EXPECT_EQ(Endpoint::parse(pg.toString()).port, 5433);

    for (const char* wrong : {"Provider=SQLOLEDB.1;Data Source=.", "Data Source=x", "Provider=SQLite",
             "Provider=PostgreSQL;Data Source=h,notaport"})
        EXPECT_THROW(Endpoint::parse(wrong), UserError) << wrong;
}

TEST(Endpoint, ExpandsOnlyTheFirstPathPlaceholder)
{
    const QString dir = QDir::toNativeSeparators("/opt/qelvan");
    const QString sep = QDir::separator();
    EXPECT_EQ(ExpandPathPlaceholder("Provider=SQLite;Data Source=%path%IODB.sqlite;x=%path%", "/opt/qelvan"),
        "Provider=SQLite;Data Source=" + dir + sep + "IODB.sqlite;x=%path%");
    EXPECT_EQ(ExpandPathPlaceholder("no placeholder", "/opt"), "no placeholder");
}

TEST(Endpoint, LookupOrder)
{
    QTemporaryDir program;
    QFile file(QDir(program.path()).filePath("DBpath.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Provider=SQLite;Data Source=%path%beside.sqlite\nsecond line ignored\n");
    file.close();

    qunsetenv("QELVAN_DB");
    const QString beside = ResolveConnectionString({}, program.path());
    EXPECT_TRUE(beside.endsWith("beside.sqlite")) << beside.toStdString();
    EXPECT_TRUE(beside.contains(QDir::toNativeSeparators(program.path())));

    qputenv("QELVAN_DB", "Provider=SQLite;Data Source=env.sqlite");
    EXPECT_EQ(ResolveConnectionString({}, program.path()), "Provider=SQLite;Data Source=env.sqlite");
    EXPECT_EQ(ResolveConnectionString("Provider=SQLite;Data Source=cli.sqlite", program.path()),
        "Provider=SQLite;Data Source=cli.sqlite");
    qunsetenv("QELVAN_DB");

    QTemporaryDir empty;
    const QString fallback = ResolveConnectionString({}, empty.path());
    EXPECT_EQ(fallback, DefaultConnectionString());
    EXPECT_TRUE(fallback.startsWith("Provider=SQLite;"));
}

TEST(Endpoint, ConnectionFileIsPrivate)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("sub/DBpath.txt");
    WriteConnectionFile(path, "Provider=PostgreSQL;Data Source=h;User ID=u;Password=p");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "Provider=PostgreSQL;Data Source=h;User ID=u;Password=p\n");
#ifndef _WIN32
    EXPECT_EQ(
        f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
#endif
}

} // namespace
} // namespace qelvan::db

namespace qelvan::db {
namespace {

TEST(Database, UnreachableServerAndUnusableFileGiveTheConnectionMessage)
{
    const char* unusable[] = {
        "Provider=PostgreSQL;Data Source=127.0.0.1,1;Initial Catalog=IODB;User ID=u;Password=p",
        "Provider=SQLite;Data Source=/proc/no-such-folder/IODB.sqlite",
    };
    for (const char* connection : unusable) {
        try {
            Database::open(connection);
            ADD_FAILURE() << "opened " << connection;
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), kConnectionFailed) << connection;
            EXPECT_FALSE(e.detail().empty());
            EXPECT_EQ(std::string(e.fullText()).find("Password=p"), std::string::npos);
        }
    }
}

} // namespace
} // namespace qelvan::db
