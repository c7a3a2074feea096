/*
 * Tests the text-export helpers directly: column padding, zero padding and the appended ".txt".
 * Engine-parameterised fixtures then write summary and punch text files from seeded data and
 * compare their bytes with reference files under `QELVAN_TEST_DATA/exports`. The summary fixture
 * seeds two people over three days, four leave records and ten layout columns covering fill,
 * alignment, separator, format, width 0 and cutting. Other tests check the order of the
 * punch-export checks, the layout services' refusals, and that a refused or failing write leaves
 * the previous file as it was.
 */
#include "exports/text_export.h"

#include "calendar/date_time_value.h"
#include "core/user_error.h"
#include "export_fixture.h"
#include "reports/report_data.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qelvan::exports {
namespace {

// A failed open is recorded as a test failure, and the empty bytes returned then fail the
// comparison.
QByteArray expected(const char* name)
{
    QFile f(QString(QELVAN_TEST_DATA) + "/exports/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

TEST(ColumnPadding, WidthFillAlignmentAndCut)
{
    struct Case {
        const char* value;
        int width;
        const char* fill;
        int align;
        const char* separator;
        const char* text;
    };
    // Align 0 pads on the left and align 1 on the right: "42" at width 5 with fill "0" becomes
    // "00042" or "42000".
    const Case cases[] = {
        {"42", 5, "0", 0, "", "00042"}, {"42", 5, "0", 1, "", "42000"},
        {"1234567", 5, "0", 0, "", "34567"}, // right-aligned keeps the end
        {"1234567", 5, "0", 1, "", "12345"}, // left-aligned keeps the start
        {"42", 0, "0", 0, ";", ";"}, // width 0: only the separator
        {"abc", 10, "", 0, "", "abc"}, // no fill: not padded
        {"abcdef", 4, "", 0, "", "cdef"}, // ... but still cut
        {"  07:05 ", 6, " ", 0, "|", " 07:05|"}, // trimmed first
        {"7", 5, "ab", 0, "", "abab7"}, // a longer fill text repeats
        {"", 3, "*", 0, ",", "***,"}, // a filler column
    };
    // The value, width, fill and alignment are streamed so a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(PadColumn(c.value, c.width, c.fill, c.align, c.separator), QString(c.text))
            << c.value << " " << c.width << " " << c.fill << " " << c.align;
}

TEST(ColumnPadding, ZerosBeforeThePunchValues)
{
    // Pads with zeros on the left, or cuts keeping the end: "00001001" at width 4 gives "1001",
    // and width 0 gives an empty string.
    EXPECT_EQ(ZeroPadField("420", 5), "00420");
    EXPECT_EQ(ZeroPadField("00001001", 4), "1001");
    EXPECT_EQ(ZeroPadField("X", 1), "X");
    EXPECT_EQ(ZeroPadField("", 3), "000");
    EXPECT_EQ(ZeroPadField("123", 0), "");
}

TEST(SaveDialogName, TxtIsAlwaysAppended)
{
    // The suffix is appended even when the name already ends in ".txt".
    EXPECT_EQ(WithTextSuffix("out.txt"), "out.txt.txt");
    EXPECT_EQ(WithTextSuffix("/tmp/month"), "/tmp/month.txt");
}

class SummaryFileTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        if (IsSkipped())
            return;
        // Person 1: day 0 has 480 working and 45 overtime minutes, day 1 is absent, day 2 has 300
        // working minutes. Person 2: 500 working and 7425 overtime minutes on day 0, which is 123
        // hours 45 minutes.
        addDays("00001001", "علي رضايي", {{1, 0, 480, 45}, {1, 1, 0, 0, true}, {1, 2, 300, 0}});
        addDays("00001002", "مريم احمدي", {{2, 0, 500, 7425}});
        addLeave(1, 1, "1403/07/02", "1403/07/03"); // two days of entitled leave
        addLeave(1, 2, "1403/07/01", "1403/07/01"); // another kind
        addLeave(1, 1, "1403/07/03", "1403/07/05"); // ends after the period
        addLeave(1, 1, "1403/07/01", "1403/07/01", "10:00", "11:00"); // hourly
        addSummaryColumn(1, "CardNo", 6, "0");
        addSummaryColumn(2, "FullName", 12, " ", 1, "|");
        addSummaryColumn(3, "SumGhayeb", 5, "0"); // writes nothing at all
        addSummaryColumn(4, "SumOverTime", 5, "0", 0, ";", 0);
        addSummaryColumn(5, "SumOverTime", 8, " ", 0, ";", 1);
        addSummaryColumn(6, "MorDestehghaghi", 2, "0");
        addSummaryColumn(7, "", 3, "*");
        // Width 0 writes only the separator "#".
        addSummaryColumn(8, "SumWorking", 0, "0", 0, "#");
        addSummaryColumn(9, "SumWorking", 2, "", 1); // no fill, cut to its start
        addSummaryColumn(10, "SumKarkard", 2, "0"); // writes nothing at all
        ASSERT_TRUE(dir_.isValid());
    }

    QString path(const char* name) const { return dir_.filePath(name); }
    // Totals over the three seeded days, 1403/07/01 to 1403/07/03.
    QList<reports::PersonTotals> totals() { return reports::LoadPersonTotals(*db_, days(3)); }

    QTemporaryDir dir_;
};

TEST_P(SummaryFileTest, TheReportsTotalsWriteTheirDisplayTexts)
{
    // The report data writes display texts, matched byte for byte against the reference file.
    WriteSummaryTextFile(*db_, path("report.txt"), SummaryReportData(totals()), days(3).days);
    EXPECT_EQ(bytesOf(path("report.txt")), expected("summary-report.txt"));
}

TEST_P(SummaryFileTest, TheCommandsTotalsWriteStoredNumbersInBothFormats)
{
    // The command data writes stored numbers for both format settings.
    WriteSummaryTextFile(*db_, path("command.txt"), SummaryCommandData(totals()), days(3).days);
    EXPECT_EQ(bytesOf(path("command.txt")), expected("summary-command.txt"));
}

TEST_P(SummaryFileTest, AnUnknownSourceIsRefusedBeforeAnythingIsWritten)
{
    // The previous content must survive the refusal.
    const QString target = path("month.txt");
    {
        QFile previous(target);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("previous month\r\n");
    }
    // Stored unchecked as column 11, since the service would refuse this name.
    storeSummaryColumn(11, "allmor", 3);
    try {
        WriteSummaryTextFile(*db_, target, SummaryReportData(totals()), days(3).days);
        FAIL() << "allmor was accepted";
    } catch (const UserError& e) {
        const QString message = QString::fromStdString(e.fullText());
        EXPECT_TRUE(message.contains("allmor")) << e.fullText();
        // The error names both the unknown source and its column number.
        EXPECT_TRUE(message.contains("11")) << e.fullText(); // the column
    }
    EXPECT_EQ(bytesOf(target), "previous month\r\n");
    // Only the target is in the directory, so no partial or temporary file was left.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"month.txt"}); // no temporary left
}

TEST_P(SummaryFileTest, AFailureWhileWritingLeavesThePreviousFile)
{
    const QString target = path("month.txt");
    {
        QFile previous(target);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("previous month\r\n");
    }
    // The leave days are read person by person, after the first lines exist.
    db_->exec("DROP TABLE IOMORKHASI");
    // The write fails partway through, yet the target must still hold its old content.
    EXPECT_THROW(WriteSummaryTextFile(*db_, target, SummaryReportData(totals()), days(3).days), UserError);
    EXPECT_EQ(bytesOf(target), "previous month\r\n");
}

TEST_P(SummaryFileTest, LayoutServiceRefusesASourceOutsideTheList)
{
    SummaryLayoutService service(*db_);
    // `SumDelay` is outside the list of sources the service accepts.
    services::Record r{{"ColNo", 20}, {"fldName", "SumDelay"}, {"fldLen", 3}};
    EXPECT_THROW(service.save(r, true), UserError);
}

QELVAN_INSTANTIATE_ENGINES(SummaryFileTest);

class PunchFileTest : public ExportTest {
protected:
    // `formatNo` defaults to 0; the service derives the stored values from the record.
    void addPunchColumn(int row, const char* kind, int width, const QString& format, int formatNo = 0)
    {
        PunchLayoutService service(*db_);
        services::Record r{{"Row", row}, {"FieldName", kind}, {"Space", width}, {"FormatText", format},
            {"FormatNo", formatNo}};
        service.save(r, true);
    }

    static PunchItem punch(
        const char* card, const char* date, const char* time, int mode, int gregorianDay, int minutes)
    {
        // Day number of the given October 2024 day plus the time as a fraction: 465 minutes is
        // 07:45, matching the time text passed with it.
        const double day = static_cast<double>(DaysFromGregorian(2024, 10, gregorianDay));
        return {card, date, time, day + minutes / 1440.0, mode};
    }
};

TEST_P(PunchFileTest, EveryKindAndFormatByIndex)
{
    addPunchColumn(1, "CardNo", 10, "");
    addPunchColumn(2, "sdate", 2, "سال(دورقمي)"); // kinds are read without regard to case
    addPunchColumn(3, "SDate", 2, "ماه(عددي)");
    addPunchColumn(4, "SDate", 2, "روز(عددي)");
    addPunchColumn(5, "Time", 4, "ساعت(به دقيقه)"); // 07:45 gives 420
    addPunchColumn(6, "Time", 4, "دقيقه ساعت");
    addPunchColumn(7, "EnterExit", 1, "E"); // ordinary punches only
    addPunchColumn(8, "Morkhasi", 2, "L"); // leave punches only
    addPunchColumn(9, "Mamoryat", 1, "M"); // mission punches only
    addPunchColumn(10, "MDate", 10, "تاريخ کامل");
    addPunchColumn(11, "MDate", 2, "سال(دورقمي)");
    addPunchColumn(12, "Const", 3, "X");
    // Format number 9 has no entry, so this column writes zeros.
    addPunchColumn(13, "SDate", 3, "", 9); // no such format: zeros
    addPunchColumn(14, "Time", 0, "دقيقه:ساعت"); // width 0
    QTemporaryDir dir;
    const QString target = dir.filePath("punches.txt");
    WritePunchTextFile(*db_, target,
        {punch("1001", "1403/07/15", "07:45", 0, 6, 465), punch("1002", "1403/07/15", "12:05", 1, 6, 725),
            punch("1003", "1403/07/16", "16:30", 2, 7, 990)});
    EXPECT_EQ(bytesOf(target), expected("punches.txt"));
}

TEST_P(PunchFileTest, ExportChecksInTheirOrder)
{
    QString message;
    // Returns an empty string when the checks pass, or else the refusal message.
    auto check = [&](int count, const QString& path) {
        try {
            CheckPunchExport(*db_, count, path);
            return QString();
        } catch (const UserError& e) {
            return QString::fromStdString(e.message());
        }
    };
    // A zero count is refused first, before the missing layout is noticed.
    EXPECT_EQ(check(0, ""), kNoPunchesMessage);
    EXPECT_EQ(check(3, ""), kNoPunchLayoutMessage);
    addPunchColumn(1, "CardNo", 8, "");
    // A name of only whitespace counts as no file name.
    EXPECT_EQ(check(3, " "), kNoFileNameMessage);
    EXPECT_EQ(check(3, "/tmp/x.txt"), "");
}

TEST_P(PunchFileTest, LayoutSaveChecksKindThenRowThenWidth)
{
    PunchLayoutService service(*db_);
    auto refusal = [&](services::Record r) {
        try {
            service.save(r, true);
            return QString();
        } catch (const UserError& e) {
            return QString::fromStdString(e.message());
        }
    };
    // With the kind, row and width missing, the kind is reported first; each later record fills
    // one more value.
    EXPECT_EQ(refusal({{"Row", QVariant()}, {"Space", QVariant()}}), kNoKindMessage);
    EXPECT_EQ(refusal({{"FieldName", "Time"}, {"Space", QVariant()}}), kNoRowMessage);
    EXPECT_EQ(refusal({{"FieldName", "Time"}, {"Row", 1}}), kNoSpaceMessage);
    // The kind is given in lower case.
    services::Record ok{{"FieldName", "time"}, {"Row", 1}, {"Space", 4}, {"FormatText", "دقيقه"}};
    service.save(ok, true);
    // Saving writes the derived values back into the record: the kind in its stored case, its
    // display text and the index of the matched format text.
    EXPECT_EQ(ok.value("FieldName"), "Time");
    EXPECT_EQ(ok.value("FieldText"), "ساعت و دقيقه");
    EXPECT_EQ(ok.value("FormatNo").toInt(), 1);
}

QELVAN_INSTANTIATE_ENGINES(PunchFileTest);

} // namespace
} // namespace qelvan::exports
