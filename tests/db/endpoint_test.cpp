/*
 * Checks how connection strings are parsed, written back and found, and how the database they name
 * is opened. Endpoint::parse and toString must round-trip every field, including passwords that
 * hold separators or quotes, while describe() never shows the password. ReadConnectionFile,
 * WriteConnectionFile, ExpandPathPlaceholder and ResolveConnectionString are checked for which
 * source wins and for file permissions. The Database tests then open unusable endpoints and a
 * fresh embedded file, and check the error text and the owner-only permissions of every file
 * created.
 */
#include "db/endpoint.h"

#include "core/user_error.h"
#include "db/database.h"
#include "db/messages.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace qelvan::db {
namespace {

// Keys are matched without regard to case, and spaces after a ";" are ignored. The port follows
// the host after a comma.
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
    // Writing the endpoint and parsing it again keeps the port that came from the comma form.
    EXPECT_EQ(Endpoint::parse(pg.toString()).port, 5433);

    // These are rejected with a UserError: an unknown provider, no provider at all, a provider
    // with no Data Source, and a port that is not a number.
    for (const char* wrong : {"Provider=SQLOLEDB.1;Data Source=.", "Data Source=x", "Provider=SQLite",
             "Provider=PostgreSQL;Data Source=h,notaport"})
        EXPECT_THROW(Endpoint::parse(wrong), UserError) << wrong;
}

TEST(Endpoint, ValuesWithSeparatorsOrQuotesComeBackAsWritten)
{
    // The values hold separators, an injected key, single and double quotes at the start, in the
    // middle and doubled, a lone ";", padding spaces, an empty string and non-Latin text. toString
    // must quote whatever needs it, so that parse returns each value exactly.
    const QString values[]
        = {"s3cr;et", "a=b", "x;Data Source=evil.example;Port=1", "\"starts quoted", "'starts single",
            "in\"side\"\"twice", "\"\"", ";", " padded ", "", "plain-p@ss", "ends;\"", "پسورد;فارسي"};
    for (const QString& v : values) {
        Endpoint pg;
        pg.engine = Engine::PostgreSQL;
        pg.dataSource = "db.local";
        pg.port = 5433;
        pg.catalog = "IODB" + v;
        pg.user = "clerk" + v;
        pg.password = v;
        // Catalog and user carry the same value as the password, so quoting is checked on several
        // keys at once, not just on Password.
        const Endpoint back = Endpoint::parse(pg.toString());
        EXPECT_EQ(back.dataSource, "db.local") << v.toStdString();
        EXPECT_EQ(back.port, 5433) << v.toStdString();
        EXPECT_EQ(back.catalog, pg.catalog) << v.toStdString();
        EXPECT_EQ(back.user, pg.user) << v.toStdString();
        EXPECT_EQ(back.password, v) << v.toStdString();

        Endpoint sqlite;
        // The SQLite path takes the value in the middle of the file name, so quoting is exercised
        // on Data Source as well.
        sqlite.dataSource = "/data/IODB" + v + ".sqlite";
        EXPECT_EQ(Endpoint::parse(sqlite.toString()).dataSource, sqlite.dataSource) << v.toStdString();
    }
}

TEST(Endpoint, ReadsQuotedAndOlderUnquotedForms)
{
    struct Case {
        const char* text;
        const char* password;
        const char* host;
    };
    // In the unquoted form every ";" ends a value, so "s3cr;et" reads as "s3cr". A quote that is
    // not closed, or that does not open the value, is kept as written. Once a value is quoted, ";"
    // and "Data Source=" inside it are plain text. Single quotes escape with '' and double quotes
    // with "". Spaces around keys and quoted values are dropped.
    const Case cases[] = {
        // Written by earlier versions: unquoted, split at every ";".
        {"Provider=PostgreSQL;Data Source=h,5432;Initial Catalog=IODB;User ID=u;Password=p", "p", "h"},
        {"Provider=PostgreSQL;Data Source=h;Password=s3cr;et", "s3cr", "h"},
        {"Provider=PostgreSQL;Data Source=h;Password=\"unclosed", "\"unclosed", "h"},
        {"Provider=PostgreSQL;Data Source=h;Password=\"a\"b;User ID=u", "\"a\"b", "h"},
        {"Provider=PostgreSQL;Data Source=h;Password=mid\"quote", "mid\"quote", "h"},
        // Quoted, as the common syntax writes them.
        {"Provider=PostgreSQL;Password=\"x;Data Source=evil\";Data Source=h", "x;Data Source=evil", "h"},
        {"Provider=PostgreSQL; Data Source = 'h' ; Password = 'it''s;' ", "it's;", "h"},
        {"Provider=PostgreSQL;Data Source=h;Password=\"say \"\"hi\"\"\"", "say \"hi\"", "h"},
        {"Provider=PostgreSQL;Data Source=\"h,6543\";Password=\"\"", "", "h"},
    };
    for (const Case& c : cases) {
        const Endpoint e = Endpoint::parse(c.text);
        EXPECT_EQ(e.password, c.password) << c.text;
        EXPECT_EQ(e.dataSource, c.host) << c.text;
    }
    // A quoted Data Source is still split at its comma: "h,6543" gives host h and port 6543.
    EXPECT_EQ(Endpoint::parse("Provider=PostgreSQL;Data Source=\"h,6543\"").port, 6543);
    // Plain values are written as before.
    const QString plain = "Provider=PostgreSQL;Data Source=h,5432;Initial Catalog=IODB;User ID=u;Password=p";
    // Values that need no quoting are written bare, so a plain string comes back character for
    // character.
    EXPECT_EQ(Endpoint::parse(plain).toString(), plain);
    EXPECT_EQ(Endpoint::parse("Provider=SQLite;Data Source=/d/IODB.sqlite").toString(),
        "Provider=SQLite;Data Source=/d/IODB.sqlite");
}

TEST(Endpoint, ConnectionFileGivesItsFirstLineAndTellsWhetherOthersMayReadIt)
{
    // The temporary directory is removed when the test ends, along with the files it holds.
    QTemporaryDir dir;
    const QString path = dir.filePath("conn");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with a UTF-8 byte-order mark and ends its first line with CRLF. The
        // result must have neither, and the quotes inside the line must be kept.
        f.write("\xEF\xBB\xBFProvider=PostgreSQL;Data Source=h;Password=\"a;b\"\r\nsecond\n");
    }
    // With owner-only rights the file must report that others cannot read it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const ConnectionFile file = ReadConnectionFile(path);
    EXPECT_EQ(file.connectionString, "Provider=PostgreSQL;Data Source=h;Password=\"a;b\"");
    EXPECT_FALSE(file.readableByOthers);
#ifndef _WIN32
    // The other-read bit is added only off Windows, where POSIX permission bits are reported.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_TRUE(ReadConnectionFile(path).readableByOthers);
#endif
    // A missing file and an empty file both fail with a UserError instead of giving an empty
    // connection string.
    EXPECT_THROW(ReadConnectionFile(dir.filePath("missing")), UserError);
    QFile(dir.filePath("empty")).open(QIODevice::WriteOnly);
    EXPECT_THROW(ReadConnectionFile(dir.filePath("empty")), UserError);
}

TEST(Endpoint, ExpandsOnlyTheFirstPathPlaceholder)
{
    // The expected text uses native separators, so the check holds both on Windows and on POSIX
    // systems.
    const QString dir = QDir::toNativeSeparators("/opt/qelvan");
    const QString sep = QDir::separator();
    // Only the first %path% becomes the directory plus a separator. The later %path% after x= is
    // left as written.
    EXPECT_EQ(ExpandPathPlaceholder("Provider=SQLite;Data Source=%path%IODB.sqlite;x=%path%", "/opt/qelvan"),
        "Provider=SQLite;Data Source=" + dir + sep + "IODB.sqlite;x=%path%");
    EXPECT_EQ(ExpandPathPlaceholder("no placeholder", "/opt"), "no placeholder");
}

// The order is: an explicit argument, then the QELVAN_DB variable, then DBpath.txt beside the
// program (its first line only, with %path% expanded), then DefaultConnectionString().
TEST(Endpoint, LookupOrder)
{
    QTemporaryDir program;
    QFile file(QDir(program.path()).filePath("DBpath.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Provider=SQLite;Data Source=%path%beside.sqlite\nsecond line ignored\n");
    file.close();

    // The variable is cleared first so a value set in the caller's environment cannot hide the
    // file beside the program.
    qunsetenv("QELVAN_DB");
    const QString beside = ResolveConnectionString({}, program.path());
    EXPECT_TRUE(beside.endsWith("beside.sqlite")) << beside.toStdString();
    EXPECT_TRUE(beside.contains(QDir::toNativeSeparators(program.path())));

    qputenv("QELVAN_DB", "Provider=SQLite;Data Source=env.sqlite");
    EXPECT_EQ(ResolveConnectionString({}, program.path()), "Provider=SQLite;Data Source=env.sqlite");
    // An explicit argument wins even while QELVAN_DB is set.
    EXPECT_EQ(ResolveConnectionString("Provider=SQLite;Data Source=cli.sqlite", program.path()),
        "Provider=SQLite;Data Source=cli.sqlite");
    // It is cleared again so later tests in the same process do not see it.
    qunsetenv("QELVAN_DB");

    QTemporaryDir empty;
    // A directory with no DBpath.txt and no variable set falls through to the default, which is an
    // embedded SQLite endpoint.
    const QString fallback = ResolveConnectionString({}, empty.path());
    EXPECT_EQ(fallback, DefaultConnectionString());
    EXPECT_TRUE(fallback.startsWith("Provider=SQLite;"));
}

TEST(Endpoint, ConnectionFileIsPrivate)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("sub/DBpath.txt");
    // The "sub" folder does not exist yet, so the write must create it.
    WriteConnectionFile(path, "Provider=PostgreSQL;Data Source=h;User ID=u;Password=p");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The string is stored as one line ending in "\n".
    EXPECT_EQ(f.readAll(), "Provider=PostgreSQL;Data Source=h;User ID=u;Password=p\n");
#ifndef _WIN32
    // Neither group nor others may read the file, because it can hold a password.
    EXPECT_EQ(
        f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
#endif
}

} // namespace
} // namespace qelvan::db

namespace qelvan::db {
namespace {

// Port 1 on the loopback address is expected to refuse the connection, and the SQLite file cannot
// be created under /proc. Both must raise kConnectionFailed with a non-empty detail. The full text
// shown to the user must not contain the password.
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

#ifndef _WIN32
// umask 022 would leave new files readable by group and others. It is restored right after the
// open so the rest of the process keeps its own mask.
TEST(Database, ANewEmbeddedDatabaseIsReadableByItsOwnerOnly)
{
    // What a usual umask lets everyone read.
    const mode_t previous = umask(022);
    QTemporaryDir dir;
    Database db = Database::open("Provider=SQLite;Data Source=" + dir.filePath("IODB.sqlite"));
    umask(previous);
    // The insert is a write, so the WAL file exists while the connection stays open and can be
    // checked.
    db.exec("INSERT INTO General.Roles (Title) VALUES ('r')");
    // With the connection open: the WAL and shared-memory files too.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_TRUE(files.contains("IODB.sqlite"));
    // The schema named General is kept in its own attached file, IODB.General.sqlite, beside the
    // main one.
    EXPECT_TRUE(files.contains("IODB.General.sqlite"));
    EXPECT_TRUE(files.contains("IODB.sqlite-wal"));
    // This mask covers every read, write and execute bit for group and others; none of them may be
    // set on any file in the directory.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString& file : files) {
        const QFileDevice::Permissions p = QFile::permissions(dir.filePath(file));
        EXPECT_TRUE(p & QFileDevice::ReadOwner) << file.toStdString();
        EXPECT_EQ(p & others, QFileDevice::Permissions()) << file.toStdString();
    }
}
#endif

} // namespace
} // namespace qelvan::db
