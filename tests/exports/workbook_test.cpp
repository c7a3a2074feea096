/*
 * Tests the xlsx workbook export by unzipping the written file and reading its first sheet back.
 * ReadSheet collects the shared strings, the quotePrefix flag of each cell style and every cell
 * holding a value, keyed by reference. The fixture seeds three persons whose days differ in leave,
 * and standardLayout stores the nine summary columns most tests use. The tests check headers, text
 * and number cells, cells left empty, the result of an empty layout, and that an unknown column
 * source is named in the error while the previous file stays. A plain test checks the duration and
 * header text helpers.
 */
#include "exports/workbook_export.h"

#include "core/user_error.h"
#include "export_fixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace qelvan::exports {
namespace {

// A workbook read back from its parts, as the spreadsheet program sees it.
struct ReadSheet {
    struct Cell {
        QString text;
        // True for cells with no type or type n, that is, values stored as numbers rather than
        // strings.
        bool number = false;
        // Taken from the cell's style; with it set, a spreadsheet shows the value as text.
        bool quotePrefix = false;
    };
    QMap<QString, Cell> cells; // by reference: A1, B2, ...
    bool rightToLeft = false;

    // Reads one part of the unzipped package; a missing part gives an empty array, and the XML
    // readers below then find nothing in it.
    static QByteArray part(const QString& folder, const QString& name)
    {
        QFile f(QDir(folder).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    explicit ReadSheet(const QString& xlsx)
    {
        // The unzipped parts live only until the constructor returns, so everything needed is
        // copied into the members first.
        QTemporaryDir dir;
        QProcess unzip;
        // Relies on an unzip program on the PATH; -o overwrites without asking, so the process
        // never waits for input.
        unzip.start("unzip", {"-q", "-o", xlsx, "-d", dir.path()});
        EXPECT_TRUE(unzip.waitForFinished(30000));
        EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();

        QStringList strings;
        QXmlStreamReader shared(part(dir.path(), "xl/sharedStrings.xml"));
        while (!shared.atEnd()) {
            shared.readNext();
            // Each si element is one shared string, in index order; IncludeChildElements joins the
            // text of any rich-text runs inside it.
            if (shared.isStartElement() && shared.name() == u"si")
                strings << shared.readElementText(QXmlStreamReader::IncludeChildElements);
        }
        QList<bool> quoted;
        QXmlStreamReader styles(part(dir.path(), "xl/styles.xml"));
        // Only xf elements inside cellXfs count: these are the styles a cell's s attribute
        // indexes, and the xf elements elsewhere in styles.xml would shift the indexes.
        bool inCellXfs = false;
        while (!styles.atEnd()) {
            styles.readNext();
            if (styles.isStartElement() && styles.name() == u"cellXfs")
                inCellXfs = true;
            else if (styles.isEndElement() && styles.name() == u"cellXfs")
                inCellXfs = false;
            else if (inCellXfs && styles.isStartElement() && styles.name() == u"xf")
                quoted << (styles.attributes().value("quotePrefix") == u"1");
        }
        QXmlStreamReader sheet(part(dir.path(), "xl/worksheets/sheet1.xml"));
        // ref, type and style carry over from a c element to the v inside it; a cell with no v is
        // never inserted, which is how tests detect an empty cell.
        QString ref, type;
        int style = 0;
        while (!sheet.atEnd()) {
            sheet.readNext();
            if (!sheet.isStartElement())
                continue;
            if (sheet.name() == u"sheetView")
                rightToLeft = sheet.attributes().value("rightToLeft") == u"1";
            if (sheet.name() == u"c") {
                ref = sheet.attributes().value("r").toString();
                type = sheet.attributes().value("t").toString();
                // A missing s attribute reads as 0, the default style.
                style = sheet.attributes().value("s").toInt();
            }
            if (sheet.name() == u"v") {
                const QString v = sheet.readElementText();
                Cell cell;
                cell.number = type.isEmpty() || type == "n";
                // For type s, v is an index into the shared strings; an index out of range gives
                // an empty text.
                cell.text = type == "s" ? strings.value(v.toInt()) : v;
                cell.quotePrefix = quoted.value(style);
                cells.insert(ref, cell);
            }
        }
    }
};

class WorkbookTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        if (IsSkipped())
            return;
        // Person 1: 59 minutes of overtime, no leave at all but summarised (0).
        addDays("00001001", "علي رضايي", {{1, 0, 480, 59, false, 0, 0}, {1, 1, 420, 0, true, 0, 0}});
        // Person 2: two days of leave and 330 minutes of hourly leave; a day never summarised.
        addDays("00001002", "مريم احمدي",
            {{2, 0, 0, 0, false, 330, 1}, {2, 1, 0, 0, false, 0, 1}, {2, 2, 60, 0}});
        // Person 3: no leave columns on any day.
        addDays("00001003", "رضا", {{3, 0, 0, 0}});
        ASSERT_TRUE(dir_.isValid());
    }

    // Stores nine columns numbered 1 to 9 in this order; the last has an empty source name and
    // still gets its own header in column I.
    void standardLayout()
    {
        const char* fields[] = {"CardNo", "FullName", "SumWorking", "SumOverTime", "Sepidar", "SumGhayeb",
            "padash", "MorHestehghaghi", ""};
        int col = 1;
        for (const char* f : fields)
            addSummaryColumn(col++, f, 5);
    }

    QTemporaryDir dir_;
};

TEST_P(WorkbookTest, HeadersRowsAndTextCellsWithTheQuotePrefix)
{
    standardLayout();
    const QString path = dir_.filePath("month.xlsx");
    // ExportWorkbook returns true when a file was written.
    ASSERT_TRUE(ExportWorkbook(*db_, days(3), path));
    const ReadSheet sheet(path);
    EXPECT_TRUE(sheet.rightToLeft);
    const QStringList headers{"شماره", "نام", "کارکرد ساعتي", "کارکرد اضافه کاري", "مرخصي", "غيبت",
        "پاداش نقدي", "مرخصي استحقاقي ساعتي", "فيلدخالي"};
    const QString columns = "ABCDEFGHI";
    for (int c = 0; c < headers.size(); ++c) {
        EXPECT_EQ(sheet.cells.value(columns[c] + QString("1")).text, headers[c]) << c;
        // Header cells carry no quote prefix.
        EXPECT_FALSE(sheet.cells.value(columns[c] + QString("1")).quotePrefix) << c;
    }
    auto cell = [&](const char* ref) { return sheet.cells.value(ref); };
    EXPECT_EQ(cell("A2").text, "00001001"); // a text: the zeros stay
    EXPECT_FALSE(cell("A2").number);
    EXPECT_EQ(cell("B2").text, "علي رضايي");
    // 015:00 is 480 + 420 = 900 worked minutes, 15 hours, with hours padded to three digits and
    // stored as quoted text.
    EXPECT_EQ(cell("C2").text, "015:00");
    EXPECT_TRUE(cell("C2").quotePrefix);
    EXPECT_FALSE(cell("C2").number);
    EXPECT_EQ(cell("D2").text, "000:59"); // no apostrophe in the value
    EXPECT_TRUE(cell("D2").quotePrefix);
    EXPECT_EQ(cell("E2").text, "00:000:00"); // no leave of either kind
    EXPECT_TRUE(cell("E2").quotePrefix);
    // SumGhayeb is written as a number: 1 for the single absent day.
    EXPECT_EQ(cell("F2").text, "1");
    EXPECT_TRUE(cell("F2").number);
    EXPECT_FALSE(sheet.cells.contains("G2")); // a placeholder for the package
    EXPECT_EQ(cell("H2").text, "000:00");
    // Person 2: 2 days of leave plus 330 minutes, 5 hours 30, shown as days:hours:minutes.
    EXPECT_EQ(cell("E3").text, "02:005:30");
    // The hourly column shows only the 330 minutes.
    EXPECT_EQ(cell("H3").text, "005:30");
    // Person 3's leave columns hold nothing on any day: empty cells.
    EXPECT_EQ(cell("A4").text, "00001003");
    EXPECT_FALSE(sheet.cells.contains("E4"));
    EXPECT_FALSE(sheet.cells.contains("H4"));
    // Person 3 had no overtime yet still gets 000:00, unlike the leave columns that stay empty.
    EXPECT_EQ(cell("D4").text, "000:00");
    // Three persons fill rows 2 to 4 and nothing follows.
    EXPECT_FALSE(sheet.cells.contains("A5"));
}

TEST_P(WorkbookTest, AnEmptyLayoutWritesNoFile)
{
    const QString path = dir_.filePath("month.xlsx");
    // With no stored summary columns the export returns false and creates nothing at all.
    EXPECT_FALSE(ExportWorkbook(*db_, days(3), path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

TEST_P(WorkbookTest, AnUnknownSourceIsNamedAndThePreviousFileStays)
{
    standardLayout();
    const QString path = dir_.filePath("month.xlsx");
    ASSERT_TRUE(ExportWorkbook(*db_, days(3), path));
    const QByteArray previous = bytesOf(path);
    // Adds column 42 with the unknown source bogus to an otherwise valid layout.
    storeSummaryColumn(42, "bogus", 3);
    try {
        ExportWorkbook(*db_, days(3), path);
        FAIL() << "bogus was accepted";
    } catch (const UserError& e) {
        // The message names both the source and the column number so the faulty entry can be
        // found.
        EXPECT_TRUE(QString::fromStdString(e.message()).contains("bogus"));
        EXPECT_TRUE(QString::fromStdString(e.message()).contains("42"));
    }
    // The failed export kept the earlier file as it was and left no other file beside it.
    EXPECT_EQ(bytesOf(path), previous);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"month.xlsx"});
}

TEST(DurationTexts, PaddingOfHoursDaysAndMinutes)
{
    // 2730 minutes is 45 hours 30: hours padded to three digits.
    EXPECT_EQ(DurationText(2730), "045:30");
    // 60000 minutes is 1000 hours: a fourth digit is kept, not cut.
    EXPECT_EQ(DurationText(60000), "1000:00");
    EXPECT_EQ(DurationText(59), "000:59");
    // Days take two digits before the hours:minutes part; 330 minutes is 005:30.
    EXPECT_EQ(CombinedLeaveText(2, 330), "02:005:30");
    EXPECT_EQ(CombinedLeaveText(12, 0), "12:000:00");
    // The stored name with an underscore gets its header form, while a plain name comes back
    // unchanged.
    EXPECT_EQ(SheetHeader("کارکرد_ساعت"), "کارکرد ساعتي");
    EXPECT_EQ(SheetHeader("نام"), "نام");
}

QELVAN_INSTANTIATE_ENGINES(WorkbookTest);

} // namespace
} // namespace qelvan::exports
