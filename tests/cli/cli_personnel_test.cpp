/*
 * Checks the employee import and export, the default portal password, portal accounts and roles
 * through the in-process command-line program. The fixture creates shift 2 and group G1 through
 * the program so that generated files can name them. write drops files into a temporary directory,
 * employees builds a CSV with optional bad lines, and count reads the tables back. Imports are all
 * or nothing: a bad line or a failed insert leaves no employees. Exports carry a UTF-8 byte-order
 * mark, leave passwords out, guard formula-like cells and import back to the same bytes.
 */
#include "cli_runner.h"
#include "core/code_page.h"
#include "support/test_database.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qelvan {
namespace {

using testing::EngineTest;
using testing::runCli;

class CliPersonnelTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        // Every file the tests write goes into this directory, so it must exist before any test
        // runs.
        ASSERT_TRUE(dir_.isValid());
        // A shift and a group the files name.
        ASSERT_EQ(cli({"shift", "add", "2", "--name", "اداري"}).status, 0);
        ASSERT_EQ(cli({"group", "add", "--name", "فروش", "--code", "G1"}).status, 0);
    }

    testing::CliResult cli(QStringList args)
    {
        return runCli(QStringList{"--db", scratch().connectionString()} + args);
    }

    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        // A failed open is reported without ending the test, and the path is still returned so the
        // command under test can report the missing file.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    int count(const QString& sql)
    {
        db::Database db = scratch().open();
        QSqlQuery q(db.sql());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        // A query with no row fails here and the value read is then 0.
        EXPECT_TRUE(q.next());
        return q.value(0).toInt();
    }

    // A header and `rows` employees; `bad` replaces lines by their number.
    static QString employees(int rows, const QMap<int, QString>& bad = {})
    {
        QString text = "PERSONELSCODE,PERSONELSFIRSTNAME,PERSONELSLASTNAMES,GROUPSCODE,SHIFT_NO,"
                       "PERSONELSTARIKHESTEKHDAM\r\n";
        for (int i = 1; i <= rows; ++i) {
            const int line = i + 1;
            text += bad.contains(line) ? bad.value(line)
                                       : QString("%1,نام %1,\"خانوادگي, %1\",G1,2,1403/01/15").arg(1000 + i);
            text += "\r\n";
        }
        return text;
    }

    QTemporaryDir dir_;
};

TEST_P(CliPersonnelTest, AThousandEmployeesImportInOneTransaction)
{
    // The UTF-8 byte-order mark is put in front of the file to check that it is accepted.
    const QString file = write("staff.csv", "\xEF\xBB\xBF" + employees(1000).toUtf8());
    const auto dry = cli({"personnel", "import", "--file", file, "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    // A dry run exits 0 but writes no employees.
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOPERSONELS"), 0);

    // A failure of the store itself at the last employee leaves none of them.
    db::Database db = scratch().open();
    // The trigger refuses only the last employee's code, 00002000, so 999 inserts succeed before
    // the failure. SQLite raises inside the trigger; the other engine needs a plpgsql function
    // called by the trigger.
    if (db.endpoint().engine == db::Engine::SQLite) {
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON IOPERSONELS WHEN NEW.PERSONELSCODE = '00002000' "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    } else {
        db.exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.PERSONELSCODE = '00002000' THEN "
                "RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON IOPERSONELS FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    const auto failed = cli({"personnel", "import", "--file", file});
    EXPECT_EQ(failed.status, 1);
    // The sum is zero only if both tables are empty: no employees and no shift assignments survive
    // the failure.
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOPERSONELS") + count("SELECT COUNT(*) FROM IOSHIFPERSONEL"), 0);
    // Only the non-SQLite form of DROP TRIGGER names the table.
    db.exec(
        "DROP TRIGGER refuse" + QString(db.endpoint().engine == db::Engine::SQLite ? "" : " ON IOPERSONELS"));

    const auto r = cli({"personnel", "import", "--file", file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "1000 کارمند ثبت شد\n");
    // Each imported employee joins to group G1 and is active, even though the file has no IsActive
    // column.
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOPERSONELS P JOIN IOGROUPS G ON G.GROUPSID = P.GROUPSID "
                    "WHERE G.GROUPSCODE = 'G1' AND P.IsActive = 1"),
        1000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOSHIFPERSONEL WHERE SHIFT_NO = 2"), 1000);
    // The cell "خانوادگي, 1001" is stored in one piece, comma and all, because it was quoted.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM IOPERSONELS WHERE PERSONELSCODE = '00001001' AND PERSONELSLASTNAMES = "
              "'خانوادگي, 1001'"),
        1);
}

TEST_P(CliPersonnelTest, BadLinesRefuseTheWholeFileAndAreNamed)
{
    const QMap<int, QString> bad{
        {3, "12a,رضا,کريمي,G1,2,"},
        {5, "00001001,رضا,کريمي,G1,2,"}, // the card of line 2
        {6, "7,رضا,کريمي,G9,2,"},
        {7, "8,رضا,,G1,2,"},
        {8, "9,رضا,کريمي,G1,5,"},
        {9, "10,رضا,کريمي,G1,2,1403/02/32"},
        {10, "11,رضا"},
    };
    const QString file = write("bad.csv", employees(50, bad).toUtf8());
    const auto r = cli({"personnel", "import", "--file", file});
    EXPECT_EQ(r.status, 1);
    // The output ends with a newline, so empty parts are dropped before comparing lines.
    const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    // Every bad line is named with its line number in file order, followed by one summary that 7
    // of 50 lines were refused and nothing was saved.
    const QStringList expected{
        "سطر 3: لطفا شماره کارت را به صورت عدد وارد کنيد",
        "سطر 5: اين کد پرسنلي به شخص ديگري داده شده است (سطر 2)",
        "سطر 6: گروهي با کد G9 وجود ندارد",
        "سطر 7: لطفا نام خانوادگي را وارد کنيد",
        "سطر 8: شيفتي با شماره 5 وجود ندارد",
        "سطر 9: تاريخ اشتباه است",
        "سطر 10: اين سطر 2 ستون دارد و سطر عنوان 6 ستون",
        "7 سطر از 50 سطر پذيرفته نشد؛ هيچ کارمندي ثبت نشد",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOPERSONELS"), 0);
}

TEST_P(CliPersonnelTest, FilesThatCannotBeReadAtAll)
{
    // Each case fails on the header or on an empty file: an unknown column, a required column that
    // is missing, a column that may not be imported, a column given twice in different case, and
    // no header at all.
    const std::pair<QByteArray, const char*> cases[] = {
        {"PERSONELSCODE,PERSONELSFIRSTNAME,Salary\r\n1,a,b\r\n", "ستون ناشناخته در سطر عنوان: Salary"},
        {"PERSONELSCODE,PERSONELSFIRSTNAME\r\n1,a\r\n", "ستون PERSONELSLASTNAMES در سطر عنوان نيست"},
        {"PERSONELSID,PERSONELSCODE,PERSONELSFIRSTNAME,PERSONELSLASTNAMES\r\n",
            "ستون PERSONELSID را نمي توان از فايل وارد کرد"},
        {"personelscode,PERSONELSCODE\r\n", "ستون PERSONELSCODE دو بار در سطر عنوان آمده است"},
        {"", "فايل سطر عنوان ندارد"},
    };
    for (const auto& [content, message] : cases) {
        const auto r = cli({"personnel", "import", "--file", write("h.csv", content)});
        EXPECT_EQ(r.status, 1);
        // The message must be the whole error output with one newline, so no other text is
        // printed.
        EXPECT_EQ(r.err, QString(message) + "\n");
    }
}

TEST_P(CliPersonnelTest, ExportedFilesComeBackAsTheyWent)
{
    // Windows-1256 without a byte-order mark, as older spreadsheets save it.
    const QString staff
        = "PERSONELSCODE;PERSONELSFIRSTNAME;PERSONELSLASTNAMES;GROUPSCODE;SHIFT_NO;PERSONELSADRESS;IsActive;"
          "Password\r\n"
          "5;مريم;رضايي;G1;2;\"تهران،\r\nخيابان آزادي\";0;12345\r\n"
          "123456789;حسين;\"محمدي \"\"کوچک\"\"\";;;;;\r\n";
    // EncodeCp1256 writes the text in Windows-1256 without a byte-order mark, so the import must
    // tell the encoding apart from UTF-8.
    ASSERT_EQ(cli({"personnel", "import", "--file", write("cp.csv", EncodeCp1256(staff))}).status, 0);
    const QString out = dir_.filePath("out.csv");
    const auto exported = cli({"personnel", "export", "--file", out});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.out, "2 کارمند نوشته شد\n");
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    EXPECT_TRUE(first.startsWith("\xEF\xBB\xBF"));
    // The imported Password cell 12345 must not reach the export.
    EXPECT_FALSE(first.contains("12345")) << "a password was written out";

    // Employees 1 and 2 are deleted so the exported file can be imported again into an empty
    // table.
    const auto cleared = cli({"personnel", "delete", "1", "--yes"});
    ASSERT_EQ(cleared.status, 0);
    ASSERT_EQ(cli({"personnel", "delete", "2", "--yes"}).status, 0);
    const auto back = cli({"personnel", "import", "--file", out});
    ASSERT_EQ(back.status, 0) << back.err.toStdString();
    ASSERT_EQ(cli({"personnel", "export", "--file", out}).status, 0);
    f.seek(0);
    QFile again(out);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // A second export after the round trip must match the first byte for byte.
    EXPECT_EQ(again.readAll(), first);
    // The code 5 is padded to 00000005; IsActive 0 and the address with its line break survive the
    // round trip.
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOPERSONELS WHERE PERSONELSCODE = '00000005' AND IsActive = 0 AND "
                    "PERSONELSADRESS LIKE '%آزادي'"),
        1);
    // The nine-digit code 123456789 is kept as its last eight characters, 23456789.
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOPERSONELS WHERE PERSONELSCODE = '23456789'"), 1);
}

// Names a spreadsheet would run as formulas leave as text and come back as
// they were (a cell typed as text with an apostrophe is read without it); a
// line end in an address stays inside its quoted cell; the file is its
// owner's alone.
TEST_P(CliPersonnelTest, FormulaCellsLeaveAsTextAndComeBackAsTheyWere)
{
    // Each cell begins with =, +, - or @; the cell '=1 is already marked as text with an
    // apostrophe, and -1500 is a negative number.
    const QString staff = "PERSONELSCODE,PERSONELSFIRSTNAME,PERSONELSLASTNAMES,PERSONELSADRESS\r\n"
                          "1,\"=cmd|' /C calc'!A0\",+1+1,\"@SUM(A1)\r\nخط دوم\"\r\n"
                          "2,-نام,'=1,-1500\r\n";
    ASSERT_EQ(cli({"personnel", "import", "--file", write("in.csv", staff.toUtf8())}).status, 0);
    const QString out = dir_.filePath("out.csv");
    // A permissive umask of 022 shows that the 0600 mode comes from the export itself, not from
    // the process mask; the old mask is put back right after.
    const mode_t saved = ::umask(022);
    ASSERT_EQ(cli({"personnel", "export", "--file", out}).status, 0);
    ::umask(saved);
    struct stat s { };
    ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // In the export, cells that start with =, + or @, or with - followed by text, get a leading
    // apostrophe, but the number -1500 does not. '=1 is read as =1 and so goes out as '=1 again.
    for (const char* cell :
        {",'=cmd|' /C calc'!A0,", ",'+1+1,", "\"'@SUM(A1)\r\nخط دوم\"", ",'-نام,", ",'=1,", ",-1500,"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(cell))) << cell << "\n" << text.toStdString();

    ASSERT_EQ(cli({"personnel", "delete", "1", "--yes"}).status, 0);
    ASSERT_EQ(cli({"personnel", "delete", "2", "--yes"}).status, 0);
    const auto back = cli({"personnel", "import", "--file", out});
    ASSERT_EQ(back.status, 0) << back.err.toStdString();
    // On import the added apostrophe is removed, so the names are the same as in the first file.
    // The apostrophes inside the first name are doubled for SQL quoting.
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOPERSONELS WHERE PERSONELSFIRSTNAME = '=cmd|'' /C calc''!A0' AND "
                    "PERSONELSLASTNAMES = '+1+1' AND PERSONELSADRESS LIKE '@SUM(A1)%خط دوم'"),
        1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOPERSONELS WHERE PERSONELSFIRSTNAME = '-نام' AND "
                    "PERSONELSLASTNAMES = '=1' AND PERSONELSADRESS = '-1500'"),
        1);
}

TEST_P(CliPersonnelTest, PortalPasswordIsSetButNeverShown)
{
    const QByteArray stored = "portal-default-1";
    // Before any default has been set, the bare command reports that none is set.
    EXPECT_EQ(cli({"portal-password"}).out, "رمز پيش فرض پورتال وب تعيين نشده است\n");
    const auto wrong = cli({"portal-password", "set", "--password-file", write("p", "123\n")});
    EXPECT_EQ(wrong.status, 1);
    // The refused password 123 must not be echoed in the error.
    EXPECT_FALSE(wrong.err.contains("123"));
    // The password is read from a file, and its trailing newline is not part of it.
    const auto set = cli({"portal-password", "set", "--password-file", write("p", stored + "\n")});
    EXPECT_EQ(set.status, 0) << set.err.toStdString();
    const auto status = cli({"--json", "portal-password", "status"});
    EXPECT_EQ(status.out, "{\"set\":true}\n");
    // Neither the set command nor the status command may print the password.
    for (const auto& r : {set, status})
        EXPECT_FALSE(
            r.out.contains(QString::fromLatin1(stored)) || r.err.contains(QString::fromLatin1(stored)));
    EXPECT_EQ(cli({"portal-password", "clear"}).status, 0);
    EXPECT_EQ(cli({"--json", "portal-password"}).out, "{\"set\":false}\n");
}

TEST_P(CliPersonnelTest, PortalAccountsAndRolesAreKeptAsThePortalReadsThem)
{
    // The import creates employees 1001 and 1002.
    ASSERT_EQ(cli({"personnel", "import", "--file", write("p.csv", employees(2).toUtf8())}).status, 0);
    // Role ids and their permissions, refused ones first.
    EXPECT_EQ(cli({"role", "add", "", "--permissions", "2"}).status, 1);
    EXPECT_EQ(cli({"role", "add", "کارمند", "--permissions", "2,99"}).status, 1);
    EXPECT_EQ(cli({"role", "add", "کارمند", "--permissions", "2,10"}).out, "ثبت شد: 1\n");
    // all grants permissions 1 to 15, as the listing below shows.
    EXPECT_EQ(cli({"role", "add", "مدير", "--permissions", "all"}).status, 0);
    EXPECT_EQ(cli({"role", "add", "مدير"}).status, 1); // the same title
    EXPECT_EQ(cli({"role", "update", "1", "--permissions", "2,10,11", "--inactive"}).status, 0);
    // Keys come out in alphabetical order, as QJsonObject orders them. Role 1 shows the
    // permissions and inactive flag from the update.
    EXPECT_EQ(cli({"--json", "role", "list"}).out,
        "[{\"active\":false,\"code\":\"\",\"employees\":0,\"id\":1,\"permissions\":[2,10,11],\"title\":"
        "\"کارمند\"},"
        "{\"active\":true,\"code\":\"\",\"employees\":0,\"id\":2,\"permissions\":[1,2,3,4,5,6,7,8,9,10,11,12,"
        "13,"
        "14,15],\"title\":\"مدير\"}]\n");

    // An employee's user name, role and password; a name is one employee's only.
    const QString password = write("pw", "chosen-pass-1\n");
    EXPECT_EQ(cli({"portal-account", "1001", "--username", "ali", "--role", "2", "--password-file", password})
                  .status,
        0);
    // ALI clashes with ali, so user names are compared without regard to case.
    EXPECT_EQ(cli({"portal-account", "1002", "--username", "ALI"}).status, 1);
    // The password five is refused, while the longer passwords in this test are accepted.
    EXPECT_EQ(cli({"portal-account", "1002", "--password-file", write("short", "short\n")}).status, 1);
    EXPECT_EQ(cli({"portal-account", "1002", "--default-password"}).status, 1); // no default yet
    EXPECT_EQ(cli({"portal-password", "set", "--password-file", write("d", "default-pass-1\n")}).status, 0);
    EXPECT_EQ(cli({"portal-account", "1002", "--username", "sara", "--default-password"}).status, 0);
    // Role 2 still belongs to employee 1001, so it cannot be deleted.
    EXPECT_EQ(cli({"role", "delete", "2", "--yes"}).status, 1); // held by an employee
    // The chosen password is stored as an Argon2id hash string, not as the plain text.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM IOPERSONELS WHERE Username = 'ali' AND RoleId = 2 AND Password LIKE "
              "'$argon2id$%'"),
        1);
    // An account given --default-password stores the same value as WebDefaultPassword.
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOPERSONELS P, IOMOSHAKHASATSAZMAN O WHERE P.Username = 'sara' AND "
                    "P.Password = O.WebDefaultPassword"),
        1);
    // Setting the role to none frees role 2; deleting the role then also removes its permission
    // rows.
    EXPECT_EQ(cli({"portal-account", "1001", "--role", "none"}).status, 0);
    EXPECT_EQ(cli({"role", "delete", "2", "--yes"}).status, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM General.RolePermissions WHERE RoleId = 2"), 0);
}

QELVAN_INSTANTIATE_ENGINES(CliPersonnelTest);

} // namespace
} // namespace qelvan
