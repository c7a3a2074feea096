/*
 * Tests the report engine end to end: reading XML report templates into pages, bands and objects;
 * laying data out into pages with groups, totals, page numbers and master-detail bands; placing
 * several forms on one sheet; and writing the result as text, CSV, HTML, RTF, XML, spreadsheet and
 * PDF. Most layout tests build data with rows, render through render, and compare ReportText. That
 * dump prints each page as a marker line and each band as its objects joined by " | ", taken from
 * the right edge leftwards. The later tests feed templates that loop, exceed ceilings or do not
 * fit a page, and expect a refusal that names the template and the reason. The last test checks
 * that every default template survives a write and a second read unchanged.
 */
#include "reports/report_engine.h"

#include "reports/report_catalogue.h"

#include "core/user_error.h"
#include "reports/page_sheets.h"
#include "reports/print/report_painter.h"
#include "reports/report_output.h"
#include "reports/report_template.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <poppler-qt6.h>

#include <sys/stat.h>

namespace qelvan::reports {
namespace {

// A small template: a page of `height` mm, a page header with the named
// date, a group per person with its total, a data band, a page footer with
// the page's total and the page numbers, and a summary.
QByteArray groupedTemplate(int height, const QString& extra = {})
{
    // The bands appear in the XML out of order, but the output shows page header, group header,
    // data, group footer, summary and page footer. Margins use a decimal comma ("10,5"). %1 takes
    // the page height and %2 any extra elements placed inside the page. The master band's objects
    // at left 200, 100 and 0 print as line number, card and minutes.
    return QString(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9" ScriptText.Text="begin&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="%1" LeftMargin="10,5" RightMargin="10" TopMargin="5" BottomMargin="5">
    <TfrxPageFooter Name="PageFooter1" Top="500" Height="20">
      <TfrxMemoView Name="PageSum" Left="0" Top="0" Width="100" Height="20" Text="[SUM(&#60;Rows.&#34;Minutes&#34;&#62;,MasterData1)]"/>
      <TfrxMemoView Name="PageNo" Left="100" Top="0" Width="100" Height="20" Text="[Page#]/[TotalPages#]"/>
    </TfrxPageFooter>
    <TfrxMasterData Name="MasterData1" Top="200" Height="20" DataSetName="Rows">
      <TfrxMemoView Name="Line" Left="200" Top="0" Width="40" Height="20" Text="[Line#]"/>
      <TfrxMemoView Name="Card" Left="100" Top="0" Width="100" Height="20" DataSetName="Rows" DataField="Card"/>
      <TfrxMemoView Name="Min" Left="0" Top="0" Width="100" Height="20" Text="[Rows.&#34;Minutes&#34;]"/>
    </TfrxMasterData>
    <TfrxGroupHeader Name="GroupHeader1" Top="150" Height="20" Condition="Rows.&#34;Card&#34;" ReprintOnNewPage="True">
      <TfrxMemoView Name="Who" Left="0" Top="0" Width="200" Height="20" Text="کارت [Rows.&#34;Card&#34;]"/>
    </TfrxGroupHeader>
    <TfrxGroupFooter Name="GroupFooter1" Top="250" Height="20">
      <TfrxMemoView Name="Total" Left="0" Top="0" Width="200" Height="20" Text="جمع [SUM(&#60;Rows.&#34;Minutes&#34;&#62;,MasterData1)] از [COUNT(MasterData1)]"/>
    </TfrxGroupFooter>
    <TfrxPageHeader Name="PageHeader1" Top="20" Height="20">
      <TfrxMemoView Name="memFD" Left="0" Top="0" Width="100" Height="20" Text="پر مي شود"/>
      <TfrxMemoView Name="Today" Left="100" Top="0" Width="100" Height="20" Text="[Date]"/>
    </TfrxPageHeader>
    <TfrxReportSummary Name="ReportSummary1" Top="300" Height="20">
      <TfrxMemoView Name="Grand" Left="0" Top="0" Width="200" Height="20" Text="کل [SUM(&#60;Rows.&#34;Minutes&#34;&#62;,MasterData1)] کمينه [MIN(&#60;Rows.&#34;Minutes&#34;&#62;,MasterData1)] بيشينه [MAX(&#60;Rows.&#34;Minutes&#34;&#62;,MasterData1)]"/>
    </TfrxReportSummary>
    %2
  </TfrxReportPage>
</TfrxReport>)")
        .arg(height)
        .arg(extra)
        .toUtf8();
}

// Builds the single dataset "Rows" with card and minutes columns; minutes print by the Clock rule,
// so 65 shows as "1:5". It also sets the text of the object named memFD, replacing that object's
// template text in the page header.
ReportData rows(std::initializer_list<std::pair<const char*, int>> values)
{
    Dataset d("Rows", {"Card", "Minutes"});
    d.setRule("Minutes", TextRule::Clock);
    for (const auto& [card, minutes] : values)
        d.addRow({card, minutes});
    ReportData data;
    data.add(std::move(d));
    data.texts["memFD"] = "1403/07/01";
    return data;
}

// Fixes today's date so that [Date] prints 1403/08/01, renders with otherwise default options,
// hands back the warnings when asked, and returns the text dump.
QString render(const QByteArray& xml, ReportData& data, QStringList* warnings = nullptr)
{
    RenderOptions options;
    options.today = "1403/08/01";
    // The second argument to ReadTemplate is the name that refusal messages report.
    const RenderedReport r = RenderReport(ReadTemplate(xml, "t"), data, options);
    if (warnings)
        *warnings = r.warnings;
    return ReportText(r);
}

TEST(ReportLayout, GroupsPageTotalsAndPageNumbers)
{
    // A page of 60 mm holds the header, the footer and about six bands: the
    // page total covers only the rows printed on its page.
    ReportData data = rows({{"1", 60}, {"1", 65}, {"1", 5}, {"2", 600}, {"2", 1}, {"2", 2}, {"3", 7}});
    // Card 1 is 60 + 65 + 5 = 130 minutes, "2:10". Page 1's rows 1 to 4 add the 600 for 730,
    // "12:10". Card 2 is 600 + 1 + 2 = 603, "10:3", across both pages. The report total is 740,
    // "12:20", with a least value of 1 and a most of 600. Line numbers run on across pages and
    // groups. The summary lands on a third page, whose total is "0:0".
    const QString text = render(groupedTemplate(60), data);
    EXPECT_EQ(text.toStdString(),
        "-- 1/3 --\n"
        "1403/08/01 | 1403/07/01\n"
        "کارت 1\n"
        "1 | 1 | 1:0\n"
        "2 | 1 | 1:5\n"
        "3 | 1 | 0:5\n"
        "جمع 2:10 از 3\n"
        "کارت 2\n"
        "4 | 2 | 10:0\n"
        "1/3 | 12:10\n"
        "-- 2/3 --\n"
        "1403/08/01 | 1403/07/01\n"
        "کارت 2\n" // repeated on the new page
        "5 | 2 | 0:1\n"
        "6 | 2 | 0:2\n"
        "جمع 10:3 از 3\n" // the group's total spans both pages
        "کارت 3\n"
        "7 | 3 | 0:7\n"
        "جمع 0:7 از 1\n"
        "2/3 | 0:10\n" // the page's total: rows 5 to 7 only
        "-- 3/3 --\n"
        "1403/08/01 | 1403/07/01\n"
        "کل 12:20 کمينه 0:1 بيشينه 10:0\n"
        "3/3 | 0:0\n");
}

TEST(ReportLayout, AGroupThatSpansPagesIsRepeatedAtTheTop)
{
    ReportData data = rows({{"1", 1}, {"1", 2}, {"1", 3}, {"1", 4}, {"1", 5}, {"1", 6}});
    // Six rows of one card overflow a 60 mm page, so the second page must open with the page
    // header and then the card's group header again.
    const QString text = render(groupedTemplate(60), data);
    EXPECT_TRUE(text.contains("-- 2/2 --\n1403/08/01 | 1403/07/01\nکارت 1\n")) << text.toStdString();
}

TEST(ReportLayout, AGroupHeaderNeverEndsAPageAlone)
{
    // Below the first person's total there is room for the second person's
    // header, not for a row under it: the header goes to the next page,
    // once, and the closed group is not repeated there.
    ReportData data = rows({{"1", 1}, {"1", 2}, {"1", 3}, {"1", 4}, {"2", 5}, {"2", 6}});
    // After card 1's four rows and total, page 1 ends without card 2's header. Page 2's total
    // counts only 5 + 6 = 11, and the summary gives 21, with a least of 1 and a most of 6.
    EXPECT_EQ(render(groupedTemplate(60), data).toStdString(),
        "-- 1/2 --\n"
        "1403/08/01 | 1403/07/01\n"
        "کارت 1\n"
        "1 | 1 | 0:1\n"
        "2 | 1 | 0:2\n"
        "3 | 1 | 0:3\n"
        "4 | 1 | 0:4\n"
        "جمع 0:10 از 4\n"
        "1/2 | 0:10\n"
        "-- 2/2 --\n"
        "1403/08/01 | 1403/07/01\n"
        "کارت 2\n"
        "5 | 2 | 0:5\n"
        "6 | 2 | 0:6\n"
        "جمع 0:11 از 2\n"
        "کل 0:21 کمينه 0:1 بيشينه 0:6\n"
        "2/2 | 0:11\n");
}

// Each person on pages of their own: asked for by the template's group
// header (StartNewPage) or by the one who prints it.
TEST(ReportLayout, EachGroupStartsANewPageWhenAsked)
{
    // At 120 mm everything fits on one page. The StartNewPage attribute in the template, or
    // pagePerGroup in the options, puts each of the three cards on a page of its own.
    const QByteArray plain = groupedTemplate(120);
    QByteArray perTemplate = plain;
    perTemplate.replace("ReprintOnNewPage=\"True\"", "ReprintOnNewPage=\"True\" StartNewPage=\"True\"");
    struct Case {
        const char* name;
        QByteArray xml;
        bool pagePerGroup;
        int pages;
    };
    const Case cases[] = {
        {"run on", plain, false, 1},
        {"template", perTemplate, false, 3},
        {"option", plain, true, 3},
    };
    for (const Case& c : cases) {
        ReportData data = rows({{"1", 1}, {"1", 2}, {"2", 3}, {"3", 4}, {"3", 5}});
        RenderOptions options;
        options.pagePerGroup = c.pagePerGroup;
        const RenderedReport r = RenderReport(ReadTemplate(c.xml, "t"), data, options);
        // The page count is checked on the rendered pages before their text is split at the marker
        // lines.
        ASSERT_EQ(r.pages.size(), c.pages) << c.name;
        if (c.pages == 1)
            continue;
        // Each page holds one person's header, rows and total, and nobody else.
        const QStringList pages
            = ReportText(r).split(QRegularExpression("-- \\d/3 --\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(pages.size(), 3) << c.name;
        for (int i = 0; i < 3; ++i) {
            const QString card = QString::number(i + 1);
            EXPECT_EQ(pages[i].count("کارت "), 1) << c.name << " " << pages[i].toStdString();
            EXPECT_TRUE(pages[i].contains("کارت " + card + "\n")) << c.name << " " << pages[i].toStdString();
            // The card column sits between two bars, so "| 2 |" matches only a data row of card 2.
            // Card 2 has one row; cards 1 and 3 have two each.
            EXPECT_EQ(pages[i].count(QRegularExpression("\\| " + card + " \\|")), i == 1 ? 1 : 2) << c.name;
            EXPECT_TRUE(pages[i].contains("جمع ")) << c.name;
        }
    }
}

// Two slips to a portrait A4 sheet, one above the other, or four to a
// landscape one; each inside its piece, the cut marks on the sheet.
TEST(FormsPerSheet, PagesArePlacedInTheirPiecesWithCutMarks)
{
    // A page with default settings: with one form to a sheet it keeps a paper height of 297 mm,
    // and with two to a sheet FitToSheetPiece makes it a 210 by 170 mm piece.
    ReportTemplate slip;
    TemplatePage a4;
    slip.pages << a4;
    const TemplatePage piece = FitToSheetPiece(slip, 2).pages.first();
    EXPECT_NEAR(piece.widthPx() / kPixelsPerMm, 210, 0.01);
    EXPECT_NEAR(piece.heightPx() / kPixelsPerMm, 170, 0.01);
    EXPECT_EQ(FitToSheetPiece(slip, 1).pages.first().paperHeight, 297);

    // Five slips the size of that piece, each a single text item as large as its page holding its
    // number, so every placed item shows which slip it is and where it went.
    RenderedReport slips;
    for (int i = 0; i < 5; ++i) {
        RenderedPage page;
        page.width = piece.widthPx();
        page.height = piece.heightPx();
        PageItem text;
        text.text = QString::number(i + 1);
        text.rect = QRectF(0, 0, page.width, page.height);
        text.font.pixelHeight = 12;
        page.items << text;
        slips.pages << page;
    }
    struct Case {
        int perSheet;
        int sheets;
        double width, height; // mm
        QList<QRectF> pieces; // mm, in the order the slips fill them
    };
    // One to a sheet keeps the slip's own size, giving five sheets. Two to a sheet use a portrait
    // 210 by 297 sheet halved across, giving three sheets for five slips. Four to a sheet use a
    // landscape 297 by 210 sheet, filled right half before left and top row before bottom, giving
    // two sheets.
    const Case cases[] = {
        {1, 5, 210, 170, {QRectF(0, 0, 210, 170)}},
        {2, 3, 210, 297, {QRectF(0, 0, 210, 148.5), QRectF(0, 148.5, 210, 148.5)}},
        {4, 2, 297, 210,
            {QRectF(148.5, 0, 148.5, 105), QRectF(0, 0, 148.5, 105), QRectF(148.5, 105, 148.5, 105),
                QRectF(0, 105, 148.5, 105)}},
    };
    for (const Case& c : cases) {
        const RenderedReport sheets = ImposeOnSheets(slips, c.perSheet);
        ASSERT_EQ(sheets.pages.size(), c.sheets) << c.perSheet;
        int slip = 0;
        for (const RenderedPage& sheet : sheets.pages) {
            EXPECT_NEAR(sheet.width / kPixelsPerMm, c.width, 0.01);
            EXPECT_NEAR(sheet.height / kPixelsPerMm, c.height, 0.01);
            int lines = 0;
            for (const PageItem& item : sheet.items) {
                // Item rectangles are in pixels; dividing by kPixelsPerMm gives millimetres to
                // compare with the pieces.
                const QRectF mm(item.rect.topLeft() / kPixelsPerMm, item.rect.size() / kPixelsPerMm);
                // Cut marks are line items and must lie on the sheet, within 0.01 mm.
                if (item.kind == TemplateObject::Kind::Line) {
                    ++lines;
                    const QRectF sheetMm = QRectF(0, 0, c.width, c.height).adjusted(-0.01, -0.01, 0.01, 0.01);
                    EXPECT_TRUE(sheetMm.contains(mm.topLeft()) && sheetMm.contains(mm.bottomRight()));
                    continue;
                }
                ++slip;
                EXPECT_EQ(item.text, QString::number(slip));
                const QRectF expected = c.pieces[(slip - 1) % c.pieces.size()];
                EXPECT_TRUE(expected.adjusted(-0.01, -0.01, 0.01, 0.01).contains(mm))
                    << c.perSheet << " slip " << slip;
                // Scaled down to its piece, whole, in its middle.
                const double scale = std::min({1.0, expected.width() / 210, expected.height() / 170});
                EXPECT_NEAR(mm.width(), 210 * scale, 0.01);
                EXPECT_NEAR(mm.height(), 170 * scale, 0.01);
                EXPECT_NEAR(mm.center().x(), expected.center().x(), 0.01);
                EXPECT_NEAR(mm.center().y(), expected.center().y(), 0.01);
                EXPECT_NEAR(item.font.pixelHeight, 12 * scale, 0.01);
            }
            // Cut marks appear only when a sheet holds more than one slip.
            EXPECT_EQ(lines > 0, c.perSheet > 1) << c.perSheet;
        }
        // Every slip is placed exactly once, and in order.
        EXPECT_EQ(slip, 5);
    }
}

// A total pushed onto a page of its own still leaves the next person to a
// new page.
TEST(ReportLayout, ANewPageAfterAGroupTotalThatMovedOn)
{
    QByteArray xml = groupedTemplate(60);
    xml.replace("ReprintOnNewPage=\"True\"", "ReprintOnNewPage=\"True\" StartNewPage=\"True\"");
    // Six rows of card 1 fill page 1, and card 1's total (21 minutes over 6 rows) moves on to page
    // 2 by itself. Card 2 must still start page 3 rather than follow that total.
    ReportData data = rows({{"1", 1}, {"1", 2}, {"1", 3}, {"1", 4}, {"1", 5}, {"1", 6}, {"2", 7}});
    const QString text = render(xml, data);
    const QStringList pages = text.split(QRegularExpression("-- \\d/\\d --\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3) << text.toStdString();
    EXPECT_TRUE(pages[1].contains("جمع 0:21 از 6")) << pages[1].toStdString();
    EXPECT_FALSE(pages[1].contains("کارت 2")) << pages[1].toStdString();
    EXPECT_TRUE(pages[2].contains("کارت 2\n7 | 2 | 0:7")) << pages[2].toStdString();
}

TEST(ReportLayout, NoRowsPrintsTheHeadersAndTheSummaryOnly)
{
    ReportData data = rows({});
    // With no rows, no group prints. The summary's sum prints as a plain 0 and its least and most
    // as nothing, and the page total is a plain 0 rather than a clock time.
    EXPECT_EQ(render(groupedTemplate(297), data).toStdString(),
        "-- 1/1 --\n1403/08/01 | 1403/07/01\nکل 0 کمينه  بيشينه \n1/1 | 0\n");
}

TEST(ReportTemplateReading, WhatIsNotSupportedIsListedAndTheRestPrints)
{
    // A band with RowCount 1 and no dataset prints once. Its chart is skipped, and the memo prints
    // with the unknown dataset field and the IIF call left empty, leaving two spaces before the
    // last word.
    const QString extra = R"(<TfrxMasterData Name="MasterData2" Top="400" Height="20" RowCount="1">
      <TfrxChartView Name="Chart1" Left="0" Top="0" Width="100" Height="20"/>
      <TfrxMemoView Name="Shown" Left="0" Top="0" Width="100" Height="20" Rotation="90" Text="[Nothing.&#34;X&#34;] [IIF(1,2,3)] پيدا"/>
    </TfrxMasterData>
    <TfrxBarCodeView Name="Bar" Left="0" Top="0" Width="10" Height="10"/>)";
    ReportData data = rows({{"1", 60}});
    QStringList warnings;
    // The rest of the report still renders, and each skipped object, attribute, expression and
    // unknown dataset gets a warning naming it.
    const QString text = render(groupedTemplate(297, extra), data, &warnings);
    EXPECT_TRUE(text.contains("کارت 1\n1 | 1 | 1:0\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n  پيدا\n")) << text.toStdString();
    for (const char* expected : {"موضوع پشتيباني نشده: TfrxChartView (Chart1)",
             "موضوع پشتيباني نشده: TfrxBarCodeView (Bar)", "ويژگي پشتيباني نشده: Rotation در Shown",
             "عبارت پشتيباني نشده: [IIF(1,2,3)]", "داده ناشناخته: Nothing"})
        EXPECT_TRUE(warnings.contains(expected)) << expected << "\n" << warnings.join("\n").toStdString();
}

TEST(ReportTemplateReading, PageUnitsColoursAndFonts)
{
    // Landscape swaps the paper sides, so the width becomes 297 mm. Decimal commas read as points,
    // and a negative font height is a pixel height. Colours are stored as BGR numbers and come out
    // as RGB, so the fill 16711680 reads as blue. CR LF in the text becomes a newline.
    const ReportTemplate t = ReadTemplate(R"(<TfrxReport>
  <TfrxReportPage Name="P" PaperWidth="210" PaperHeight="297" LeftMargin="12,5" Orientation="poLandscape">
    <TfrxPageHeader Name="H" Top="0" Height="30,5">
      <TfrxMemoView Name="M" Left="1,5" Top="2" Width="30" Height="20" Font.Name="B Nazanin" Font.Height="-16"
        Font.Style="3" Font.Color="255" Fill.BackColor="16711680" Frame.Typ="15" HAlign="haRight"
        VAlign="vaCenter" RTLReading="True" WordWrap="False" Text="a&#13;&#10;b"/>
      <TfrxLineView Name="L" Left="0" Top="0" Width="100" Height="0" Frame.Color="-16777208"/>
    </TfrxPageHeader>
  </TfrxReportPage>
</TfrxReport>)",
        "t");
    ASSERT_EQ(t.pages.size(), 1);
    const TemplatePage& p = t.pages[0];
    EXPECT_DOUBLE_EQ(p.leftMargin, 12.5);
    EXPECT_NEAR(p.widthPx(), 297 * kPixelsPerMm, 1e-9); // turned
    ASSERT_EQ(p.bands.size(), 1);
    EXPECT_DOUBLE_EQ(p.bands[0].height, 30.5);
    const TemplateObject& m = p.bands[0].objects[0];
    EXPECT_DOUBLE_EQ(m.rect.left(), 1.5);
    EXPECT_EQ(m.font.family, "B Nazanin");
    EXPECT_DOUBLE_EQ(m.font.pixelHeight, 16);
    EXPECT_EQ(m.font.style, 3);
    EXPECT_EQ(m.font.color, 0xFF0000u); // BGR 255 is red
    EXPECT_EQ(m.fill, std::optional<unsigned>(0x0000FFu));
    EXPECT_EQ(m.frame, 15);
    EXPECT_EQ(m.hAlign, HAlign::Right);
    EXPECT_TRUE(m.rtl);
    EXPECT_FALSE(m.wordWrap);
    EXPECT_EQ(m.text, "a\nb");
    EXPECT_EQ(p.bands[0].objects[1].kind, TemplateObject::Kind::Line);
    // A line's negative frame colour is read without any warning.
    EXPECT_TRUE(t.warnings.isEmpty()) << t.warnings.join("\n").toStdString();
}

TEST(ReportTemplateReading, NoTemplateAndNoFileAreRefusedByName)
{
    // A root element that is not a report, and text that is not XML at all, are both refused with
    // a UserError.
    EXPECT_THROW(ReadTemplate("<html></html>", "x"), UserError);
    EXPECT_THROW(ReadTemplate("not xml at all", "x"), UserError);
    try {
        // A file that does not exist is refused with a message that names it.
        LoadTemplateFile("/nowhere/PrintForms/IOMissing.fr3");
        FAIL();
    } catch (const UserError& e) {
        EXPECT_NE(e.message().find("IOMissing.fr3"), std::string::npos) << e.message();
    }
}

TEST(ReportLayout, MasterDetailFollowersFormatsAndVariables)
{
    // The variable's value is quoted in the template and prints without its quotes.
    const QByteArray xml = R"(<TfrxReport>
  <Variables><item Name="Kind" Value="'ماهانه'"/></Variables>
  <TfrxReportPage Name="P">
    <TfrxMasterData Name="M" Top="10" Height="20" DataSetName="Slip">
      <TfrxMemoView Name="A" Left="0" Top="0" Width="90" Height="20" Text="[Slip.&#34;Name&#34;] [Kind] [Sum.&#34;Total&#34;]"/>
    </TfrxMasterData>
    <TfrxDetailData Name="D" Top="40" Height="20" DataSetName="Items">
      <TfrxMemoView Name="B" Left="0" Top="0" Width="90" Height="20" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.0n" Text="[Items.&#34;Amount&#34;]"/>
      <TfrxMemoView Name="C" Left="100" Top="0" Width="90" Height="20" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2f" Text="[Items.&#34;Amount&#34;]"/>
    </TfrxDetailData>
  </TfrxReportPage>
</TfrxReport>)";
    // The slips have ids 1 and 2. Items carry their slip's id in SlipId and come in mixed order.
    Dataset slip("Slip", {"Id", "Name"});
    slip.addRow({1, "الف"});
    slip.addRow({2, "ب"});
    Dataset items("Items", {"SlipId", "Amount"});
    items.addRow({2, 1250000});
    items.addRow({1, 300});
    items.addRow({2, -5});
    Dataset sum("Sum", {"Total"});
    sum.setRule("Total", TextRule::MinuteSum);
    ReportData data;
    data.add(std::move(slip));
    data.add(std::move(items));
    // link makes the detail band show, under each slip, only the Items rows whose SlipId equals
    // that slip's Id.
    data.link("Items", "SlipId", "Slip", "Id");
    int refills = 0;
    // The follower is refilled for each master row it follows: it empties itself and adds Id × 61
    // minutes. Under the MinuteSum rule, slip 1 shows 61 as "  01:01" and slip 2 shows 122 as "
    // 02:02".
    data.addFollower(std::move(sum), "Slip", [&](Dataset& self, const Dataset& master, int row) {
        ++refills;
        self.clearRows();
        self.addRow({master.value(row, 0).toInt() * 61});
    });
    // In a detail row, C at left 100 prints before B. "%2.2f" gives two decimals, while "%2.0n"
    // gives none and groups thousands with commas, as in 1,250,000.
    EXPECT_EQ(render(xml, data).toStdString(),
        "-- 1/1 --\n"
        "الف ماهانه   01:01\n"
        "300.00 | 300\n"
        "ب ماهانه   02:02\n"
        "1250000.00 | 1,250,000\n"
        "-5.00 | -5\n");
    // There is at least one refill for each slip.
    EXPECT_GE(refills, 2);
}

// A detail band's rows are the rows whose key QVariant calls equal to the
// master's: numbers of any type by value, a text against a number by
// QVariant's reading of it, unsigned numbers by their own rules.
TEST(ReportData, DetailRowsAreTheRowsEqualToTheKey)
{
    // Each column mixes types: integers of different widths and signs, floating values including
    // -0.0, texts with and without spaces, empty and null strings, null and invalid variants, and
    // booleans.
    const QList<QVariantList> columns = {
        {1, 2, 2, 3, 7},
        {7LL, 7.0, 7.5, -0.0, 0, 9007199254740993LL, 9007199254740992.0},
        {"7", " 7", "7.0", "", QString(), "abc"},
        {7, "7", 7.0, QVariant(), QVariant(QMetaType::fromType<int>()), "x"},
        {4294967295u, -1, 4294967295LL, 7u, 7},
        {true, 1, 0, false, 1.0f, 1.0},
        {QVariant(), QVariant(), 0, QString()},
    };
    // The keys span as many types, including a byte array that no column holds.
    const QVariantList keys = {1, 2, 7, 7LL, 7.0, 7.5, -1, 0, 0.0, -0.0, 9007199254740992LL, "7", " 7", "",
        QString(), "abc", QVariant(), QVariant(QMetaType::fromType<int>()), 4294967295u, 7u, true, false,
        1.0f, QVariant(QByteArray("7"))};
    for (const QVariantList& column : columns) {
        Dataset d("D", {"Key"});
        for (const QVariant& v : column)
            d.addRow({v});
        for (const QVariant& key : keys) {
            QList<int> expected;
            // The expected rows come straight from QVariant's own ==, so rowsWhere must agree with
            // it for every pair of column value and key.
            for (int row = 0; row < column.size(); ++row)
                if (column[row] == key)
                    expected << row;
            EXPECT_EQ(d.rowsWhere(0, key), expected)
                << column.size() << " rows, key " << key.toString().toStdString() << " of type "
                << key.typeName();
        }
    }
}

TEST(ReportData, RowsAddedOrRefilledAfterALookUpAreFound)
{
    Dataset d("D", {"Key", "Name"});
    d.addRow({1, "a"});
    // An empty result before the row exists must not hide the row added next.
    EXPECT_EQ(d.rowsWhere(0, 2), QList<int>{});
    d.addRow({2, "b"});
    EXPECT_EQ(d.rowsWhere(0, 2), QList<int>{1});
    // After clearRows the old rows are gone, so key 2 is now found at the refilled row 1.
    d.clearRows();
    d.addRow({3, "c"});
    d.addRow({2, "d"});
    EXPECT_EQ(d.rowsWhere(0, 2), QList<int>{1});
    EXPECT_EQ(d.rowsWhere(1, "c"), QList<int>{0});
    // A column past the last one finds nothing.
    EXPECT_EQ(d.rowsWhere(2, 2), QList<int>{});
}

// Every slip shows its own items and only those, whichever order the items
// come in, and a slip without items shows none.
TEST(ReportLayout, EachMasterRowShowsTheDetailRowsOfItsKey)
{
    const QByteArray xml = R"(<TfrxReport>
  <TfrxReportPage Name="P">
    <TfrxMasterData Name="M" Top="10" Height="20" DataSetName="Slip">
      <TfrxMemoView Name="A" Left="0" Top="0" Width="90" Height="20" Text="[Slip.&#34;Name&#34;]"/>
    </TfrxMasterData>
    <TfrxDetailData Name="D" Top="40" Height="20" DataSetName="Items">
      <TfrxMemoView Name="B" Left="0" Top="0" Width="90" Height="20" Text="[Items.&#34;Amount&#34;]"/>
    </TfrxDetailData>
  </TfrxReportPage>
</TfrxReport>)";
    Dataset slip("Slip", {"Id", "Name"});
    for (int id = 1; id <= 4; ++id)
        slip.addRow({id, QString("نفر %1").arg(id)});
    Dataset items("Items", {"SlipId", "Amount"});
    // Keys of other numeric types than the master's, and one of a person
    // not printed.
    items.addRow({3LL, 31});
    items.addRow({1, 11});
    items.addRow({3.0, 32});
    items.addRow({9, 91});
    items.addRow({1, 12});
    ReportData data;
    data.add(std::move(slip));
    data.add(std::move(items));
    // With the link, slip 1 gets 11 and 12 in their order and slip 3 gets the 3LL and 3.0 rows.
    // Slips 2 and 4 get none, and the row keyed 9 prints under no slip.
    data.link("Items", "SlipId", "Slip", "Id");
    EXPECT_EQ(render(xml, data).toStdString(),
        "-- 1/1 --\n"
        "نفر 1\n11\n12\n"
        "نفر 2\n"
        "نفر 3\n31\n32\n"
        "نفر 4\n");
}

TEST(ReportOutputs, CsvHtmlAndXlsx)
{
    Dataset d("Rows", {"Card", "Minutes"});
    d.addRow({"a;b", 1});
    d.addRow({"say \"hi\"", 2});
    ReportData data;
    data.add(std::move(d));
    const QByteArray xml = R"(<TfrxReport><TfrxReportPage Name="P">
    <TfrxMasterData Name="M" Top="10" Height="20" DataSetName="Rows">
      <TfrxMemoView Name="A" Left="100" Top="0" Width="90" Height="20" Text="[Rows.&#34;Card&#34;]"/>
      <TfrxMemoView Name="B" Left="0" Top="0" Width="90" Height="20" Text="&#60;[Rows.&#34;Minutes&#34;]&#62;"/>
    </TfrxMasterData></TfrxReportPage></TfrxReport>)";
    const RenderedReport r = RenderReport(ReadTemplate(xml, "t"), data);
    // CSV cells are separated by semicolons, in the same right-to-left order as the text dump, and
    // rows end in CR LF. A cell holding a semicolon or a quote is quoted, with inner quotes
    // doubled; the angle brackets come from the template's own escaped text.
    EXPECT_EQ(ReportCsv(r).toStdString(), "\"a;b\";<1>\r\n\"say \"\"hi\"\"\";<2>\r\n");
    // HTML escapes those same angle brackets.
    EXPECT_TRUE(ReportHtml(r).contains("&lt;2&gt;"));
    QTemporaryDir dir;
    const QString path = dir.filePath("r.xlsx");
    WriteReportTable(r, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The table export picks its format from the extension. A .xlsx file is a zip package whose
    // first two bytes are PK, and no .part file may stay beside it.
    EXPECT_TRUE(file.read(2) == "PK"); // a zip package
    EXPECT_FALSE(QFile::exists(path + ".part"));
    // An extension with no table format is refused.
    EXPECT_THROW(WriteReportTable(r, dir.filePath("r.doc")), UserError);
}

// Texts that a spreadsheet would run reach the CSV as text; a line end in a
// cell stays inside its row.
// Rich text and XML keep every text: Persian as Unicode escapes in the RTF,
// each object with its place in the XML.
TEST(ReportOutputs, RichTextAndXml)
{
    Dataset d("Rows", {"Card", "Minutes"});
    d.addRow({"سيصد {x}", 1});
    d.addRow({"b\\c", 2});
    ReportData data;
    data.add(std::move(d));
    const QByteArray xml = R"(<TfrxReport><TfrxReportPage Name="P">
    <TfrxMasterData Name="M" Top="10" Height="20" DataSetName="Rows">
      <TfrxMemoView Name="A" Left="100" Top="0" Width="90" Height="20" Text="[Rows.&#34;Card&#34;]"/>
      <TfrxMemoView Name="B" Left="0" Top="0" Width="90" Height="20" Text="&#60;[Rows.&#34;Minutes&#34;]&#62;"/>
    </TfrxMasterData></TfrxReportPage></TfrxReport>)";
    const RenderedReport r = RenderReport(ReadTemplate(xml, "t"), data);

    // The RTF holds one table row per data row.
    const QByteArray rtf = ReportRtf(r);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.endsWith("}\n"));
    // س is U+0633: 1587; the braces and the backslash of the data escaped.
    EXPECT_TRUE(rtf.contains("\\u1587?")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(" \\{x\\}\\cell")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("b\\\\c\\cell")) << rtf.toStdString();
    EXPECT_EQ(rtf.count("\\row"), 2);

    // The XML must parse without error, with one page element and one text element per object.
    // Each text carries its left position, in the same order as the text dump.
    QXmlStreamReader reader(ReportXml(r));
    QStringList texts;
    int pages = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("page"))
            ++pages;
        if (reader.name() == QLatin1String("text")) {
            EXPECT_FALSE(reader.attributes().value("left").isEmpty());
            texts << reader.readElementText();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(texts, (QStringList{"سيصد {x}", "<1>", "b\\c", "<2>"}));

    QTemporaryDir dir;
    // Both formats must also come out of WriteReportTable as files.
    for (const char* name : {"r.rtf", "r.xml"}) {
        const QString path = dir.filePath(name);
        WriteReportTable(r, path);
        EXPECT_TRUE(QFile::exists(path)) << name;
    }
}

TEST(ReportOutputs, CsvCellsAreNeverFormulasAndLineEndsStayInTheirRow)
{
    Dataset d("Rows", {"Card", "Minutes"});
    // The first three cards start with =, + and @ and get a leading apostrophe. "-1500" starts
    // with a minus but stays as written. The cell with a lone CR is quoted, so its line end stays
    // inside its row.
    for (const char* card : {"=cmd|' /C calc'!A0", "+1+1", "@SUM(A1)", "-1500", "two\rlines"})
        d.addRow({card, 1});
    ReportData data;
    data.add(std::move(d));
    const QByteArray xml = R"(<TfrxReport><TfrxReportPage Name="P">
    <TfrxMasterData Name="M" Top="10" Height="20" DataSetName="Rows">
      <TfrxMemoView Name="A" Left="0" Top="0" Width="90" Height="20" Text="[Rows.&#34;Card&#34;]"/>
    </TfrxMasterData></TfrxReportPage></TfrxReport>)";
    const QString csv = ReportCsv(RenderReport(ReadTemplate(xml, "t"), data));
    EXPECT_EQ(csv.toStdString(), "'=cmd|' /C calc'!A0\r\n'+1+1\r\n'@SUM(A1)\r\n-1500\r\n\"two\rlines\"\r\n");
}

// Every output of a report is its owner's alone, whatever the umask, and
// leaves nothing beside it.
TEST(ReportOutputs, EveryFileIsTheOwnersAlone)
{
    ReportData data = rows({{"1", 10}, {"2", 20}});
    const RenderedReport r = RenderReport(ReadTemplate(groupedTemplate(60), "t"), data);
    QTemporaryDir dir;
    // Umask 022 would let group and others read new files, yet every export must be 0600. The
    // pattern report*.ext and the at-least count allow a format to write more than one file.
    const mode_t saved = ::umask(022);
    QStringList written;
    for (const QString& ext : ExportExtensions()) {
        const QString path = dir.filePath("report." + ext);
        ExportReport(r, path);
        written << QDir(dir.path()).entryList({"report*." + ext}, QDir::Files);
    }
    ::umask(saved);
    for (const QString& name : written) {
        struct stat s { };
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(name)).constData(), &s), 0) << name.toStdString();
        EXPECT_EQ(s.st_mode & 0777, 0600u) << name.toStdString();
    }
    EXPECT_GE(written.size(), ExportExtensions().size());
    // Counting hidden files too, the folder must hold only the listed outputs, so no temporary
    // file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), written.size());
}

// Frame sides on a PDF are drawn in joined lines: the ink must stay what
// drawing each side in its place gives. A fill drawn after a frame still
// covers it, and sides with a gap between them stay two lines.
TEST(ReportOutputs, PdfFramesAreTheInkOfEachSideInItsPlace)
{
    constexpr unsigned red = 0xFF0000;
    // A cell framed in red on all four sides (frame 15).
    const auto framed = [](QRectF rect) {
        PageItem cell;
        cell.rect = rect;
        cell.frame = 15;
        cell.frameColor = red;
        return cell;
    };
    // A red line item; with a zero height it runs across the page.
    const auto line = [](QRectF rect) {
        PageItem l;
        l.kind = TemplateObject::Kind::Line;
        l.rect = rect;
        l.frameColor = red;
        return l;
    };
    PageItem cover; // across the edge the two cells share
    // A white fill covering x 26 to 34 and y 14 to 22, across the edge at x = 30 that the two
    // cells share. It is listed after both cells, so it must hide that stretch of the shared side.
    cover.rect = QRectF(26, 14, 8, 8);
    cover.fill = 0xFFFFFF;
    RenderedPage page;
    page.width = 100;
    page.height = 60;
    page.items = {framed({10, 10, 20, 20}), framed({30, 10, 20, 20}), cover, line({10, 45, 20, 0}),
        line({40, 45, 20, 0})};
    RenderedReport report;
    report.pages = {page};
    QTemporaryDir dir;
    const QString path = dir.filePath("frames.pdf");
    WriteReportPdf(report, path);
    // The written PDF is read back, and it must open and not be locked.
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_TRUE(pdf && !pdf->isLocked());
    // Antialiasing is off, so each sampled pixel is one pure colour.
    pdf->setRenderHint(Poppler::Document::Antialiasing, false);
    constexpr double scale = 4;
    // At 96 × 4 dots per inch, one page unit is 4 image pixels, which is why ink multiplies by
    // scale.
    const QImage image = pdf->page(0)->renderToImage(96 * scale, 96 * scale);
    ASSERT_FALSE(image.isNull());
    const auto ink = [&image](double x, double y) {
        return QColor(image.pixel(int(x * scale), int(y * scale))).name().toStdString();
    };
    // There is one point on each side and line, plus the two places where nothing red may be
    // drawn: under the fill and in the gap.
    const struct {
        double x, y;
        const char* colour;
        const char* where;
    } cases[] = {
        {10, 20, "#ff0000", "the first cell's left side"},
        {20, 10, "#ff0000", "the row's top edge"},
        {30, 12, "#ff0000", "the shared side above the fill"},
        {30, 18, "#ffffff", "the shared side under the later fill"},
        {40, 30, "#ff0000", "the second cell's bottom"},
        {50, 20, "#ff0000", "the second cell's right side"},
        {20, 45, "#ff0000", "the first line"},
        {35, 45, "#ffffff", "the gap between the lines"},
        {50, 45, "#ff0000", "the second line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ink(c.x, c.y), c.colour) << c.where;
}

TEST(ReportRules, ColumnTexts)
{
    // Clock prints hours and minutes without padding. TimeOfDay takes minutes here, so 485 shows
    // as "08:05" and 0 as nothing.
    EXPECT_EQ(RuleText(65, TextRule::Clock), "1:5");
    EXPECT_EQ(RuleText(600, TextRule::Clock), "10:0");
    EXPECT_EQ(RuleText(0, TextRule::TimeOfDay), "");
    EXPECT_EQ(RuleText(8 * 60 + 5, TextRule::TimeOfDay), "08:05");
    EXPECT_EQ(RuleText(0, TextRule::MinuteSum), "");
    EXPECT_EQ(RuleText(0, TextRule::Balance), "00:00");
    // Edited prints a star for a nonzero value and nothing for zero, and Plain prints two
    // decimals. A null value prints nothing under any rule, even Balance, whose zero prints
    // "00:00".
    EXPECT_EQ(RuleText(1, TextRule::Edited), "*");
    EXPECT_EQ(RuleText(0, TextRule::Edited), "");
    EXPECT_EQ(RuleText(2.5, TextRule::Plain), "2.50");
    EXPECT_EQ(RuleText(QVariant(), TextRule::Balance), "");
}

} // namespace
} // namespace qelvan::reports

namespace qelvan::reports {
namespace {

// One page (100 × 60 mm unless told) holding `bands`, then `after`.
QByteArray pageOf(const QString& bands, const QString& paper = R"(PaperWidth="100" PaperHeight="60")",
    const QString& after = {})
{
    // Places the paper attributes and bands inside one page named P, and appends `after` behind it
    // inside the report, so extra pages can be added.
    return QString(R"(<TfrxReport><TfrxReportPage Name="P" %1>%2</TfrxReportPage>%3</TfrxReport>)")
        .arg(paper, bands, after)
        .toUtf8();
}

// A template that would loop for ever or take the memory is refused when it
// is read, by its name and with the reason.
TEST(HostileTemplates, LoopsAndCeilingsAreRefusedByNameAndReason)
{
    // Low ceilings of two pages, three objects a band and 4000 bytes let small templates cross
    // them.
    TemplateLimits small;
    small.pages = 2;
    small.objectsPerBand = 3;
    small.fileBytes = 4000;
    struct Case {
        const char* name;
        QByteArray xml;
        QString reason;
    };
    const QString memo = R"(<TfrxMemoView Name="M" Left="0" Top="0" Width="10" Height="10" Text="x"/>)";
    // Each case names the part of the message that must explain it. That is the Child loop as a
    // chain of band names starting where the loop starts, or the object and attribute holding the
    // oversized value, or the ceiling crossed, given as the page limit, the band's name or the
    // byte limit.
    const Case cases[] = {
        {"two bands each the other's child",
            pageOf(R"(<TfrxMasterData Name="A" Top="0" Height="20" RowCount="3" Child="B"/>
                      <TfrxChild Name="B" Top="30" Height="20" Child="A"/>)"),
            "A ← B ← A"},
        {"a chain that comes back to its middle",
            pageOf(R"(<TfrxMasterData Name="A" Top="0" Height="20" RowCount="1" Child="B"/>
                      <TfrxChild Name="B" Top="30" Height="20" Child="C"/>
                      <TfrxChild Name="C" Top="60" Height="20" Child="B"/>)"),
            "B ← C ← B"},
        {"two thousand million empty rows",
            pageOf(R"(<TfrxMasterData Name="A" Top="0" Height="20" RowCount="2000000000"/>)"),
            "RowCount=2000000000"},
        {"rows beyond any integer",
            pageOf(R"(<TfrxMasterData Name="A" Top="0" Height="20" RowCount="1e300"/>)"), "RowCount=1e300"},
        {"paper a kilometre long", pageOf("", R"(PaperHeight="1000000")"), "P.PaperHeight"},
        {"a band taller than any paper",
            pageOf(R"(<TfrxMasterData Name="A" Top="0" Height="9e99" RowCount="1"/>)"), "A.Height"},
        {"an object wider than any paper",
            pageOf(
                R"(<TfrxMasterData Name="A" Top="0" Height="20" RowCount="1"><TfrxMemoView Name="W" Width="-1e9"/></TfrxMasterData>)"),
            "W.Width"},
        {"a font of a thousand million pixels",
            pageOf(
                R"(<TfrxMasterData Name="A" Top="0" Height="20" RowCount="1"><TfrxMemoView Name="F" Font.Height="-1000000000"/></TfrxMasterData>)"),
            "F.Font.Height"},
        {"more pages than allowed",
            pageOf("", R"(PaperWidth="100")", R"(<TfrxReportPage Name="Q"/><TfrxReportPage Name="R"/>)"),
            "2 صفحه"},
        {"more objects in a band than allowed",
            pageOf(R"(<TfrxMasterData Name="A" Top="0" Height="20" RowCount="1">)" + memo + memo + memo + memo
                + "</TfrxMasterData>"),
            "باند A"},
        {"a file larger than allowed", pageOf(QString(5000, ' ')), "4000"},
    };
    for (const Case& c : cases) {
        try {
            ReadTemplate(c.xml, "hostile.fr3", small);
            ADD_FAILURE() << c.name << ": read";
        } catch (const UserError& e) {
            const QString message = QString::fromStdString(e.message());
            // The message must open with the part of kTemplateRefused before its %1, followed by
            // the template name passed in.
            EXPECT_TRUE(message.startsWith(QString(kTemplateRefused).section("%1", 0, 0) + "hostile.fr3"))
                << c.name << ": " << e.message();
            EXPECT_TRUE(message.contains(c.reason)) << c.name << ": " << e.message();
        }
    }
    // The same from a file names the file.
    QTemporaryDir dir;
    // The first case is written to a file and loaded by path; the message must then name the full
    // native path.
    const QString path = dir.filePath("Looping.fr3");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cases[0].xml);
    }
    try {
        LoadTemplateFile(path);
        ADD_FAILURE() << "read";
    } catch (const UserError& e) {
        EXPECT_NE(e.message().find(QDir::toNativeSeparators(path).toStdString()), std::string::npos)
            << e.message();
    }
}

// What a template asks for within the ceilings may still lay out beyond
// the report's: refused, not laid out until memory runs out.
TEST(HostileTemplates, AReportBeyondItsCeilingsIsRefused)
{
    // Two hundred rows in a band of height 60 on a 60 mm page fit two to a page, about a hundred
    // pages with one memo each.
    Dataset d("Rows", {"Card", "Minutes"});
    for (int i = 0; i < 200; ++i)
        d.addRow({QString::number(i), i});
    ReportData data;
    data.add(std::move(d));
    const ReportTemplate many
        = ReadTemplate(pageOf(R"(<TfrxMasterData Name="A" Top="0" Height="60" DataSetName="Rows">
        <TfrxMemoView Name="C" Left="0" Top="0" Width="90" Height="20" Text="[Rows.&#34;Card&#34;]"/>
      </TfrxMasterData>)"),
            "many");
    struct Case {
        const char* name;
        int maxPages;
        qint64 maxItems;
        const char* unit;
    };
    // Ten pages, or fifty objects, fall short of that. Each refusal names the template and the
    // unit that ran out.
    const Case cases[] = {{"pages", 10, 1000000, "صفحه"}, {"objects", 1000, 50, "موضوع"}};
    for (const Case& c : cases) {
        RenderOptions options;
        options.maxPages = c.maxPages;
        options.maxItems = c.maxItems;
        try {
            RenderReport(many, data, options);
            ADD_FAILURE() << c.name;
        } catch (const UserError& e) {
            EXPECT_NE(e.message().find("many"), std::string::npos) << e.message();
            EXPECT_NE(e.message().find(c.unit), std::string::npos) << e.message();
        }
    }
    // Within them it prints: two rows a page.
    RenderOptions roomy;
    // Default options allow this report, and it prints over fifty pages.
    EXPECT_GT(RenderReport(many, data, roomy).pages.size(), 50);
}

// A page header whose child does not fit stays on its page, instead of
// starting a new page that starts a new page.
TEST(HostileTemplates, ABandAtTheTopThatDoesNotFitStaysOnItsPage)
{
    ReportData data = rows({{"1", 10}, {"2", 20}, {"3", 30}});
    // The page header's child is 400 tall and never fits on any page.
    const ReportTemplate tall = ReadTemplate(pageOf(R"(
      <TfrxPageHeader Name="H" Top="0" Height="20" Child="Tall"/>
      <TfrxChild Name="Tall" Top="30" Height="400"/>
      <TfrxMasterData Name="A" Top="100" Height="20" DataSetName="Rows">
        <TfrxMemoView Name="C" Left="0" Top="0" Width="90" Height="20" Text="[Rows.&#34;Card&#34;]"/>
      </TfrxMasterData>)"),
        "tall");
    // Rendering must finish: the child stays on the page where it started instead of pushing to a
    // fresh page over and over.
    const RenderedReport r = RenderReport(tall, data);
    // The first page holds the header alone, then a row on each page under it.
    EXPECT_EQ(r.pages.size(), 4);
}

TEST(DefaultTemplates, EveryTemplateReadsBackAsItWasWritten)
{
    QStringList files;
    // Templates come from the installed folder and the built-in resource folder, more than twenty
    // in all.
    for (const QString& folder : {TemplateFolder(), QString(":/reports/builtin")})
        for (const QString& file : QDir(folder).entryList({"*.fr3"}))
            files << QDir(folder).filePath(file);
    ASSERT_GT(files.size(), 20);
    for (const QString& file : files) {
        // Each must load without warnings and write to bytes that a second read writes back
        // unchanged. Rendering either read with empty data must give the same text.
        const ReportTemplate read = LoadTemplateFile(file);
        EXPECT_TRUE(read.warnings.isEmpty()) << file.toStdString();
        const QByteArray written = WriteTemplate(read);
        const ReportTemplate again = ReadTemplate(written, read.name);
        EXPECT_EQ(WriteTemplate(again), written) << file.toStdString();
        ReportData a;
        ReportData b;
        EXPECT_EQ(ReportText(RenderReport(read, a)), ReportText(RenderReport(again, b)))
            << file.toStdString();
    }
}

} // namespace
} // namespace qelvan::reports
