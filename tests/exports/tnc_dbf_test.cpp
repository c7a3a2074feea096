/*
 * Tests the TNC.DBF export end to end against a database fixture and reads each written file back
 * with shapelib. SetUp seeds two persons, their days and four leave records. Each test then calls
 * ExportTnc or one of its parts (LoadTncRecords, WriteTncFile) and checks one thing: the field
 * layout and values, the code-page byte in the header, the progress steps, or that a failed,
 * stopped or repeated export leaves exactly one file. A last test needs no database and checks
 * that over-long text is cut to its field width.
 */
#include "exports/tnc_dbf.h"

#include "core/code_page.h"
#include "core/user_error.h"
#include "export_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <shapefil.h>

namespace qelvan::exports {
namespace {

// Opens a DBF file read-only for the life of the object and closes it on destruction; handle stays
// null when DBFOpen fails, which tests check before reading.
struct DbfFile {
    explicit DbfFile(const QString& path)
        : handle(DBFOpen(QFile::encodeName(path).constData(), "rb"))
    {
    }
    ~DbfFile()
    {
        // A null handle from a failed open is never passed to DBFClose.
        if (handle)
            DBFClose(handle);
    }
    // Looks the column up by name on every call, so the reading helpers need only the field's
    // name.
    int field(const char* name) const { return DBFGetFieldIndex(handle, name); }
    QString text(int row, const char* name) const
    {
        // The stored bytes are decoded with DecodeCp1256 so the Persian names compare equal to the
        // QString literals in the tests.
        return DecodeCp1256(QByteArray(DBFReadStringAttribute(handle, row, field(name))));
    }
    int number(int row, const char* name) const { return DBFReadIntegerAttribute(handle, row, field(name)); }

    // Public so tests can check it for null and pass it straight to shapelib calls.
    DBFHandle handle;
};

class TncFileTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // Nothing is seeded when the fixture has marked this engine as skipped.
        if (IsSkipped())
            return;
        addPerson(1, "00001001", "علي", "رضايي");
        addPerson(2, "00001002", "مريم", "احمدي");
        // Person 1's present days hold 480 and 420 worked minutes, which add up to the HOZOUR_T of
        // 900 expected below.
        addDays("00001001", "رضايي علي", {{1, 0, 480, 30}, {1, 1, 0, 0, true}, {1, 2, 420, 0}});
        addDays("00001002", "احمدي مريم", {{2, 0, 500, 15}});
        addLeave(1, 1, "1403/07/02", "1403/07/02", "10:00", "11:30"); // 90 minutes
        addLeave(1, 1, "1403/07/03", "1403/07/03", "08:00", "08:20"); // 20 more
        addLeave(1, 1, "1403/07/02", "1403/07/03"); // two days
        addLeave(1, 2, "1403/07/01", "1403/07/01", "09:00", "10:00"); // another kind
        ASSERT_TRUE(dir_.isValid());
    }

    QTemporaryDir dir_;
};

TEST_P(TncFileTest, FieldsWidthsValuesAndTheArabicCodePage)
{
    // The result 2 is one record per seeded person; the third argument is a folder, and the file
    // inside it is named kTncFileName.
    EXPECT_EQ(ExportTnc(*db_, days(3), dir_.path()), 2); // a folder: TNC.DBF in it
    const QString path = dir_.filePath(kTncFileName);
    ASSERT_TRUE(QFile::exists(path));
    // Only the final file is in the folder, so no working copy is left beside it.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{kTncFileName}); // nothing else left
    // Byte 29 of a DBF header is the language driver ID; it must name the Arabic code page the
    // text is written in.
    EXPECT_EQ(static_cast<unsigned char>(bytesOf(path).at(29)), kArabicLanguageDriver);

    DbfFile dbf(path);
    ASSERT_NE(dbf.handle, nullptr);
    // Text 'C' and whole numbers 'N' with no decimals.
    const std::tuple<const char*, char, int> fields[]
        = {{"CARD_NO", 'C', 10}, {"PRE_NAME", 'C', 50}, {"HOZOUR_DAY", 'N', 11}, {"HOZOUR_T", 'N', 11},
            {"KASR_T", 'N', 11}, {"EZFTATIL_T", 'N', 11}, {"EZAFE_T", 'N', 11}, {"MORKHASI_T", 'N', 11},
            {"MORKHASI_D", 'N', 11}, {"MAMURIAT", 'N', 11}, {"GHEIBAT_T", 'N', 11}};
    ASSERT_EQ(DBFGetFieldCount(dbf.handle), 11);
    // For each field, checks its name, native type, width and zero decimals; decimals starts at -1
    // so a field the call did not fill fails the check.
    for (int i = 0; i < 11; ++i) {
        // Eleven characters is the longest DBF field name, plus the terminating zero.
        char name[12] = {};
        int width = 0, decimals = -1;
        DBFGetFieldInfo(dbf.handle, i, name, &width, &decimals);
        EXPECT_STREQ(name, std::get<0>(fields[i]));
        EXPECT_EQ(DBFGetNativeFieldType(dbf.handle, i), std::get<1>(fields[i])) << name;
        EXPECT_EQ(width, std::get<2>(fields[i])) << name;
        EXPECT_EQ(decimals, 0) << name;
    }
    ASSERT_EQ(DBFGetRecordCount(dbf.handle), 2);
    // Ordered by card number: the digits first.
    EXPECT_EQ(dbf.text(0, "CARD_NO"), "00001001");
    EXPECT_EQ(dbf.text(0, "PRE_NAME"), "رضايي علي");
    EXPECT_EQ(dbf.number(0, "HOZOUR_DAY"), 2); // three days less one absent
    // 900 is 480 + 420 worked minutes from person 1's two present days.
    EXPECT_EQ(dbf.number(0, "HOZOUR_T"), 900);
    EXPECT_EQ(dbf.number(0, "EZAFE_T"), 30);
    EXPECT_EQ(dbf.number(0, "MORKHASI_T"), 110); // 10:00-11:30 and 08:00-08:20, kind 1 only
    // Only the leave from 1403/07/02 to 1403/07/03 counts here, as 2; the single-day hourly
    // records do not add days.
    EXPECT_EQ(dbf.number(0, "MORKHASI_D"), 2);
    EXPECT_EQ(dbf.number(0, "MAMURIAT"), 0);
    EXPECT_EQ(dbf.number(0, "GHEIBAT_T"), 1);
    EXPECT_EQ(dbf.text(1, "CARD_NO"), "00001002");
    // All four leave records belong to person 1, so person 2 has none.
    EXPECT_EQ(dbf.number(1, "MORKHASI_T"), 0);
    EXPECT_EQ(dbf.number(1, "HOZOUR_DAY"), 3);
}

TEST_P(TncFileTest, ASecondExportLeavesOnlyItsOwnRecords)
{
    ExportTnc(*db_, days(3), dir_.path());
    // The second export, scoped to person 2, replaces the file rather than adding to it.
    ExportTnc(*db_, days(3, calc::PersonScope::person(2)), dir_.path());
    DbfFile dbf(dir_.filePath(kTncFileName));
    ASSERT_EQ(DBFGetRecordCount(dbf.handle), 1);
    EXPECT_EQ(dbf.text(0, "PRE_NAME"), "احمدي مريم");
}

TEST_P(TncFileTest, AFailedExportLeavesThePreviousFile)
{
    ExportTnc(*db_, days(3), dir_.path());
    const QByteArray previous = bytesOf(dir_.filePath(kTncFileName));
    // Removing the leave table makes the next export throw after a good file already exists.
    db_->exec("DROP TABLE IOMORKHASI"); // fails at the first person's leave
    EXPECT_THROW(ExportTnc(*db_, days(3, calc::PersonScope::person(2)), dir_.path()), UserError);
    // The earlier file is unchanged byte for byte.
    EXPECT_EQ(bytesOf(dir_.filePath(kTncFileName)), previous);

    // A folder that is not there: refused, nothing left behind.
    EXPECT_THROW(WriteTncFile(dir_.filePath("missing/TNC.DBF"), {}), UserError);
    // The refused write left no partial file next to TNC.DBF.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{kTncFileName});
}

TEST_P(TncFileTest, AStoppedExportLeavesThePreviousFile)
{
    ExportTnc(*db_, days(3), dir_.path());
    const QByteArray previous = bytesOf(dir_.filePath(kTncFileName));
    // The stop flag is set before the call, so the export never finishes and throws UserError.
    std::atomic<bool> stop{true};
    EXPECT_THROW(ExportTnc(*db_, days(1), dir_.path(), {}, &stop), UserError);
    EXPECT_EQ(bytesOf(dir_.filePath(kTncFileName)), previous);
}

TEST_P(TncFileTest, ProgressCountsThePersons)
{
    QList<std::pair<int, int>> steps;
    // Calls only LoadTncRecords, so progress is checked without writing a file; each callback
    // appends its (done, total) pair.
    LoadTncRecords(*db_, days(3), [&](int done, int total) { steps << std::pair{done, total}; });
    EXPECT_EQ(steps, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
}

QELVAN_INSTANTIATE_ENGINES(TncFileTest);

TEST(TncFile, TextsLongerThanTheirFieldsAreCut)
{
    QTemporaryDir dir;
    TncRecord r;
    // 14 characters for a 10-wide field: only ABCDEFGHIJ remains.
    r.cardNo = "ABCDEFGHIJKLMN";
    // Five 15-character pieces, 75 characters in all, for a 50-wide field.
    r.name = QString("نام بسيار بلند ").repeated(5);
    WriteTncFile(dir.filePath(kTncFileName), {r});
    DbfFile dbf(dir.filePath(kTncFileName));
    EXPECT_EQ(dbf.text(0, "CARD_NO"), "ABCDEFGHIJ");
    // The expected text is the first 50 characters with surrounding spaces trimmed.
    EXPECT_EQ(dbf.text(0, "PRE_NAME"), r.name.left(50).trimmed());
}

} // namespace
} // namespace qelvan::exports
