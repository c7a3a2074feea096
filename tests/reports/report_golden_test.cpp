/*
 * Golden and layout tests for the report engine. SetUp seeds one scratch database per engine with
 * three employees, their daily result rows, raw punches, hourly spans, shifts and the shared leave
 * fixture. render() then resolves a selection over the first days of Mehr 1403, loads the report's
 * data and template, and renders with a fixed date and time. The tests compare the rendered text
 * and CSV with the kept golden files, and write PDFs that Poppler reads back to check that every
 * word stays on the page and inside a text cell. Other tests probe single reports for paper size,
 * grouping by person, the shift column, single-day lists, leave measures and row fills.
 */
#include "reports/print/report_painter.h"
#include "reports/report_catalogue.h"
#include "reports/report_output.h"

#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/database.h"
#include "leave_fixture.h"
#include "support/pdf_words.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

namespace qelvan::reports {
namespace {

using testing::EngineTest;

// Three employees over three days of 1403/07, their punches and hourly spans.
class ReportGoldenTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base fixture has skipped this engine, no database is opened and nothing is
        // seeded.
        if (IsSkipped())
            return;
        db_ = std::make_unique<db::Database>(scratch().open());
        // first_ is the day number of 1403/07/01. Every seeded date below is first_ plus a day
        // offset of 0 to 2.
        first_ = *EncodeJalaliDay(1403, 7, 1);
        QSqlQuery count(db_->sql());
        // The organisation table may start empty. A placeholder row is inserted only then, so the
        // UPDATE always has a row to name. The totals PDF test looks for this company name.
        ASSERT_TRUE(count.exec("SELECT COUNT(*) FROM IOMOSHAKHASATSAZMAN") && count.next());
        if (count.value(0).toInt() == 0)
            db_->exec("INSERT INTO IOMOSHAKHASATSAZMAN (MOSHAKHASATSAZMANNAME) VALUES ('')");
        db_->exec("UPDATE IOMOSHAKHASATSAZMAN SET MOSHAKHASATSAZMANNAME = 'شرکت آزمون'");
        // Each entry holds the id, personnel code, first name, last name and telephone. The fifth
        // value also builds the national code, e.g. "2011" becomes "002011".
        const char* people[][5] = {{"1", "00000001", "مريم", "احمدي", "2011"},
            {"2", "00000002", "رضا", "کريمي", "2012"}, {"3", "00000003", "سارا", "نوري", "2013"}};
        for (const auto& p : people) {
            QSqlQuery q = db_->prepare(
                "INSERT INTO IOPERSONELS (PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, "
                "PERSONELSLASTNAMES, PERSONELSTEL, PERSONELSCODEMELLI) VALUES (?, ?, ?, ?, ?, ?)");
            // Binds the five strings in column order. The national code is bound last, as the
            // sixth placeholder.
            for (int i = 0; i < 5; ++i)
                q.addBindValue(QString::fromUtf8(p[i]));
            q.addBindValue(QString("00%1").arg(p[4]));
            db::Database::run(q);
        }
        struct Day {
            // in1 and out1 are times of day in minutes. working, over, under, delay and leave are
            // durations in minutes. dayType 1 marks a day without times.
            int person, day, in1, out1, working, over, under, delay, leave, dayType;
            bool absent;
        };
        // Person 3 has no row for day offset 2. Person 2 is absent on the first day, with 440
        // minutes of under-time.
        const Day days[] = {
            {1, 0, 480, 990, 450, 60, 0, 0, 0, 0, false},
            {1, 1, 485, 960, 440, 0, 5, 5, 0, 0, false},
            {1, 2, 0, 0, 0, 0, 0, 0, 0, 1, false},
            {2, 0, 0, 0, 0, 0, 440, 0, 0, 0, true},
            {2, 1, 500, 900, 400, 0, 40, 20, 120, 0, false},
            {2, 2, 0, 0, 0, 0, 0, 0, 0, 1, false},
            {3, 0, 470, 1000, 480, 90, 0, 0, 0, 0, false},
            {3, 1, 479, 990, 470, 30, 0, 0, 0, 0, false},
        };
        const char* names[] = {"يكشنبه", "دوشنبه", "سه شنبه"};
        for (const Day& d : days) {
            QSqlQuery q = db_->prepare(
                "INSERT INTO IOFILEREPORT (PersonID, CardNo, FullName, MDate, Date, Day, In1, Out1, Working, "
                "OverTimeAll, UnderTimeAll, Delay, Morakhasi, MorkhasiName, IsHourMorkhasi, DayType, "
                "IsGhayeb, "
                "IsKarkard, Flag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            q.addBindValue(d.person);
            q.addBindValue(QString("0000000%1").arg(d.person));
            // FullName is the last name, then the first, e.g. "احمدي مريم", which the totals PDF
            // test expects.
            q.addBindValue(QString::fromUtf8(people[d.person - 1][3]) + " "
                + QString::fromUtf8(people[d.person - 1][2]));
            q.addBindValue(db_->dateTimeParam(DayNumberToDateTime(first_ + d.day)));
            q.addBindValue(QString("1403/07/0%1").arg(d.day + 1));
            q.addBindValue(QString::fromUtf8(names[d.day]));
            // Minutes are stored as a fraction of a day, e.g. 480 / 1440 = 0.333…, which is 08:00.
            // They are bound in the order In1 … Morakhasi.
            for (int minutes : {d.in1, d.out1, d.working, d.over, d.under, d.delay, d.leave})
                q.addBindValue(db_->dateTimeParam(minutes / 1440.0));
            // Only rows with leave minutes get the leave name and IsHourMorkhasi 2; the others get
            // an empty name and 0.
            q.addBindValue(d.leave ? QString("استحقاقي") : QString());
            q.addBindValue(d.leave ? 2 : 0);
            q.addBindValue(d.dayType);
            q.addBindValue(d.absent ? 1 : 0);
            // IsKarkard is 1 only for a present day with an entry time. The absent row and the
            // day-offset-2 rows (in1 0) get 0.
            q.addBindValue(d.absent || d.in1 == 0 ? 0 : 1);
            q.addBindValue(d.absent ? QString("غ") : QString());
            db::Database::run(q);
        }
        struct Punch {
            const char* card;
            int day;
            const char* time;
            bool edited;
        };
        // Person 1's 16:30 punch is flagged as edited in IOUPDATET. The detail report's edit
        // column reads this flag.
        const Punch punches[] = {{"00000001", 0, "08:00", false}, {"00000001", 0, "16:30", true},
            {"00000002", 1, "08:20", false}, {"00000003", 1, "07:59", false}};
        for (const Punch& p : punches) {
            QSqlQuery q = db_->prepare("INSERT INTO IOFILERECORD (CARDNO, IOMDATE, IOSDATE, IOTIME, "
                                       "IOUPDATET) VALUES (?, ?, ?, ?, ?)");
            q.addBindValue(p.card);
            q.addBindValue(db_->dateTimeParam(DayNumberToDateTime(first_ + p.day)));
            q.addBindValue(QString("1403/07/0%1").arg(p.day + 1));
            q.addBindValue(p.time);
            q.addBindValue(p.edited ? 1 : 0);
            db::Database::run(q);
        }
        struct Span {
            const char* card;
            const char* in;
            int inTime;
            const char* out;
            int outTime;
            int sum;
            int limit;
        };
        // The second span crosses midnight: in at 1380 (23:00) on 07/02, out at 65 (01:05) on
        // 07/03, so 60 + 65 = 125 minutes. The first span is 990 − 480 = 510.
        const Span spans[] = {{"00000001", "1403/07/01", 480, "1403/07/01", 990, 510, 480},
            {"00000001", "1403/07/02", 1380, "1403/07/03", 65, 125, 480},
            {"00000002", "1403/07/02", 500, "1403/07/02", 900, 400, 480}};
        for (const Span& s : spans) {
            QSqlQuery q = db_->prepare("INSERT INTO Temp_Calctime (cardno, Datein, InTime, dateout, OutTime, "
                                       "SumTime, MinutOfDay) VALUES (?, ?, ?, ?, ?, ?, ?)");
            for (const QVariant& v : QVariantList{s.card, s.in, s.inTime, s.out, s.outTime, s.sum, s.limit})
                q.addBindValue(v);
            db::Database::run(q);
        }
        // Static shifts of persons 1 and 2, and person 1's single-day shift on the
        // second day; person 3 has none.
        db_->exec("INSERT INTO IOSHIFTMASTER (SHIFT_NO, DESCRIPT) VALUES (1, 'اداري')");
        db_->exec("INSERT INTO IOSHIFTMASTER (SHIFT_NO, DESCRIPT) VALUES (2, 'عصر')");
        db_->exec("INSERT INTO IOSHIFPERSONEL (SHIFT_NO, PERSONELSID) VALUES (1, 1)");
        db_->exec("INSERT INTO IOSHIFPERSONEL (SHIFT_NO, PERSONELSID) VALUES (2, 2)");
        // The detail test expects person 2's page to show shift 2, so the row inserted first is
        // the one the shift column takes.
        db_->exec("INSERT INTO IOSHIFPERSONEL (SHIFT_NO, PERSONELSID) VALUES (1, 2)"); // a later one
        QSqlQuery day = db_->prepare(
            "INSERT INTO IOShifPersonDay (PersonelsId, FDate, ShiftMasterId) VALUES (1, ?, 2)");
        // FDate is bound as the plain day number first_ + 1, not through dateTimeParam like the
        // other tables' dates.
        day.addBindValue(first_ + 1);
        db::Database::run(day);
        // Added after the base rows; the leave and mission tests below rely on it.
        AddLeaveFixture(*db_);
    }

    // The period runs from first_ to first_ + days − 1, e.g. days = 3 gives 1403/07/01 to
    // 1403/07/03. memRepD, today and now are fixed so the output does not depend on the clock and
    // the golden files stay stable. pagePerPerson sets pagePerGroup.
    RenderedReport render(const ReportKind& kind, int days = 3, bool pagePerPerson = false)
    {
        const calc::WorkSelection selection
            = calc::ResolveSelection(*db_, {first_, first_ + days - 1}, calc::PersonScope::everyone());
        ReportData data;
        LoadReportData(*db_, kind, selection, data);
        data.texts["memRepD"] = "1403/08/01 10:00";
        RenderOptions options;
        options.today = "1403/08/01";
        options.now = "10:00";
        options.pagePerGroup = pagePerPerson;
        return RenderReport(LoadReportTemplate(kind), data, options);
    }

    std::unique_ptr<db::Database> db_;
    int32_t first_ = 0;
};

// Compares with the file kept under tests/reports/golden; QELVAN_UPDATE_GOLDEN
// rewrites the files instead.
void expectGolden(const QString& name, const QString& text)
{
    const QString path = QDir(QELVAN_GOLDEN_DIR).filePath(name);
    // Any non-empty value switches to writing. The test then passes without comparing anything.
    if (!qEnvironmentVariableIsEmpty("QELVAN_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    // Both texts are compared as std::string, so a failure prints them in full.
    EXPECT_EQ(text.toStdString(), QString::fromUtf8(in.readAll()).toStdString()) << name.toStdString();
}

TEST_P(ReportGoldenTest, EveryReportRendersAsKeptInTheGoldenFiles)
{
    // Each report kind must render without warnings, and its text must match the golden file named
    // after the kind.
    for (const ReportKind& kind : ReportKinds()) {
        const RenderedReport r = render(kind);
        EXPECT_TRUE(r.warnings.isEmpty()) << kind.name << ": " << r.warnings.join("\n").toStdString();
        expectGolden(QString(kind.name) + ".txt", ReportText(r));
    }
    // The totals report is also checked in its CSV form.
    expectGolden("IOSUMPersonKarkard.csv", ReportCsv(render(*FindReportKind("IOSUMPersonKarkard"))));
}

// Words of a report's PDF that do not lie across inside one of the text
// objects of their page: text cut off by its cell, or running into the next.
QStringList WordsOutsideTheirObjects(const RenderedReport& report, const QString& path)
{
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    // Returns a one-entry list, so the caller's expectation of an empty result fails.
    if (!pdf)
        return {"unreadable"};
    // Template rects are in pixels at 96 per inch, while Poppler reports points at 72 per inch. So
    // 100 px becomes 75 pt.
    constexpr double kPointsPerPixel = 72.0 / 96;
    QStringList outside;
    // Only pages present in both the PDF and the rendered report are walked.
    for (int i = 0; i < pdf->numPages() && i < report.pages.size(); ++i) {
        QList<QRectF> boxes;
        // Only non-empty text items become boxes. A word passes if it fits any box on its page,
        // not one particular box.
        for (const PageItem& item : report.pages[i].items)
            if (item.kind == TemplateObject::Kind::Text && !item.text.isEmpty())
                boxes << QRectF(item.rect.topLeft() * kPointsPerPixel, item.rect.size() * kPointsPerPixel);
        for (const std::unique_ptr<Poppler::TextBox>& word : pdf->page(i)->textList()) {
            const QRectF w = word->boundingBox();
            const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const QRectF& b) {
                // A word's box spans its font's whole line height: its middle
                // is to stay a quarter of that inside, or the line is cut.
                const double margin = w.height() / 4;
                // Horizontally the word may overhang by half a point on each side. For a word 12
                // points high the margin is 3, so its centre must lie at least 3 points inside the
                // box's top and bottom.
                return w.left() >= b.left() - 0.5 && w.right() <= b.right() + 0.5
                    && w.center().y() >= b.top() + margin && w.center().y() <= b.bottom() - margin;
            });
            if (!inside)
                outside << QString("%1 page %2: %3").arg(report.name).arg(i + 1).arg(word->text());
        }
    }
    return outside;
}

// Every built-in report and default template as a PDF: each word on the
// printable page and inside its own cell.
TEST_P(ReportGoldenTest, EveryReportFitsItsPaper)
{
    QTemporaryDir dir;
    for (const ReportKind& kind : ReportKinds()) {
        const RenderedReport r = render(kind);
        const QString path = dir.filePath(QString(kind.name) + ".pdf");
        WriteReportPdf(r, path);
        // Both helpers return lists of offending words. Joining them and comparing with "" prints
        // every word on failure.
        EXPECT_EQ(testing::WordsOutsidePrintablePage(path).join("\n").toStdString(), "") << kind.name;
        EXPECT_EQ(WordsOutsideTheirObjects(r, path).join("\n").toStdString(), "") << kind.name;
    }
}

TEST_P(ReportGoldenTest, ThePresenceStatusIsOnLandscapeA4WithItsFourteenColumns)
{
    const RenderedReport r = render(*FindReportKind("presence-status"));
    ASSERT_FALSE(r.pages.isEmpty());
    const RenderedPage& page = r.pages.first();
    // Page size in pixels is divided by pixels per mm. Landscape A4 is 297 × 210 mm, within half a
    // millimetre.
    EXPECT_NEAR(page.width / kPixelsPerMm, 297, 0.5);
    EXPECT_NEAR(page.height / kPixelsPerMm, 210, 0.5);
    const QStringList captions = {"رديف", "کد شعبه", "کد ملي", "شماره پرسنلي", "نام و نام خانوادگي", "تاريخ",
        "روز هفته", "ورود صبح", "خروج صبح", "ورود عصر", "خروج عصر", "مرخصي ساعتي", "وضعيت", "ساعت حضور"};
    const QString text = ReportText(r);
    // All fourteen captions must appear in this order, joined by the cell separator the text form
    // uses.
    EXPECT_TRUE(text.contains(captions.join(" | "))) << text.toStdString();
}

// Persons kept whole: with a page per person nobody shares a page, and no
// person's header row is the last thing on a page.
TEST_P(ReportGoldenTest, TheDetailReportKeepsEachPersonTogether)
{
    const RenderedReport r = render(*FindReportKind("IOPersonKarkard"), 3, true);
    ASSERT_EQ(r.pages.size(), 3);
    const QString text = ReportText(r);
    // Pages are split at the footers "-- n/3 --". SkipEmptyParts drops empty pieces, and a
    // single-digit pattern is enough for three pages.
    const QStringList pages = text.split(QRegularExpression("-- \\d/3 --\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    const char* cards[] = {"00000001", "00000002", "00000003"};
    for (int i = 0; i < 3; ++i) {
        // Exactly one person header per page, and each page holds its own person's card number and
        // the closing totals.
        EXPECT_EQ(pages[i].count("شماره پرسنلي:"), 1) << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains(cards[i])) << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains("خالص اضافه کار:")) << pages[i].toStdString();
    }
    // The shift column: the day's own shift, else the first static one.
    EXPECT_TRUE(pages[0].contains(
        "1403/07/01 | يكشنبه | 08:00 | 16:30 |  |  |  |  | 07:30 | 01:00 |  |  |  |  |  |  | اداري"))
        << pages[0].toStdString();
    // Person 1's second day carries the single-day shift 2, which replaces static shift 1 shown on
    // the first day. Person 2 shows shift 2 from the first static row, and person 3 has no shift
    // at all.
    EXPECT_TRUE(pages[0].contains("| عصر |")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains("| عصر |")) << pages[1].toStdString();
    EXPECT_FALSE(pages[2].contains("اداري") || pages[2].contains("عصر"));
    // The shift column comes directly before the edit column in the header.
    EXPECT_TRUE(pages[0].contains("| شيفت | ويرايش")) << pages[0].toStdString();
}

TEST_P(ReportGoldenTest, SingleDayListsReadTheFromDateOnly)
{
    // Person 2 is absent on the first day and late on the second.
    const QString absent = ReportText(render(*FindReportKind("IOHazerin-absent")));
    // The lists read only the period's first day. Person 2, absent on 07/01, is listed; their
    // delay falls on 07/02, so the late list leaves them out.
    EXPECT_TRUE(absent.contains("00000002")) << absent.toStdString();
    const QString late = ReportText(render(*FindReportKind("IOHazerin-late")));
    EXPECT_FALSE(late.contains("00000002")) << late.toStdString();
    EXPECT_TRUE(late.contains("گزارش تاخيرها"));
}

TEST_P(ReportGoldenTest, ThePdfOfTheTotalsHoldsItsTextsAsText)
{
    const RenderedReport r = render(*FindReportKind("IOSUMPersonKarkard"));
    QTemporaryDir dir;
    const QString path = dir.filePath("sum.pdf");
    WriteReportPdf(r, path);
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_TRUE(pdf && !pdf->isLocked());
    ASSERT_EQ(pdf->numPages(), 1);
    std::unique_ptr<Poppler::Page> page = pdf->page(0);
    // A landscape page is wider than it is high.
    EXPECT_GT(page->pageSizeF().width(), page->pageSizeF().height()); // landscape
    // The letters come back in their joined forms and between direction
    // marks: compare the plain letters.
    QString text = page->text(QRectF()).normalized(QString::NormalizationForm_KC);
    // Strips LRM, RLM and the embedding and override marks U+202A to U+202E.
    text.remove(QRegularExpression("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]"));
    // The expected times come from the seeded Working minutes: 450 + 440 = 890 is 14:50 for person
    // 1, and 480 + 470 = 950 is 15:50 for person 3. With person 2's 400, the total is 2240
    // minutes, which is 37:20.
    for (const char* expected :
        {"شرکت آزمون", "احمدي مريم", "کريمي رضا", "نوري سارا", "14:50", "15:50", "37:20"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_P(ReportGoldenTest, AMissingTemplateNamesItsFile)
{
    QTemporaryDir empty;
    // Loading from an empty directory must throw a UserError whose message names the .fr3 file.
    // Reaching FAIL means nothing was thrown.
    try {
        LoadReportTemplate(*FindReportKind("IODailyKarkard"), empty.path());
        FAIL();
    } catch (const UserError& e) {
        EXPECT_NE(e.message().find("IODailyKarkard.fr3"), std::string::npos) << e.message();
    }
}

// The leave and mission reports, read the way the clerk reads them.
TEST_P(ReportGoldenTest, LeaveReportsShowTheirMeasures)
{
    const auto text = [&](const char* name) { return ReportText(render(*FindReportKind(name))); };
    // lineWith returns the first line holding both strings. An empty b matches any line, and an
    // empty result means no line matched.
    const auto lineWith = [](const QString& all, const QString& a, const QString& b = {}) {
        for (const QString& line : all.split('\n'))
            if (line.contains(a) && line.contains(b))
                return line;
        return QString();
    };

    // The hourly leave 10:00-12:30 less 30 minutes of kasr; the leave reaching
    // back into Shahrivar lies outside the period.
    const QString detail = text("leave-detail");
    EXPECT_FALSE(lineWith(detail, "10:00", "12:30").isEmpty()) << detail.toStdString();
    EXPECT_FALSE(detail.contains("1403/06/30"));
    // 10:00 to 12:30 is 150 minutes, and 150 − 30 = 120, printed as 2:0.
    EXPECT_FALSE(lineWith(detail, "استحقاقي ساعتي:", "2:0").isEmpty()) << detail.toStdString();

    // Missions: 09:00-11:15 is 2:15 whatever the kasr.
    const QString missions = text("mission-detail");
    // 09:00 to 11:15 is 135 minutes, printed as 2:15.
    EXPECT_FALSE(lineWith(missions, "خارج از شهر ساعتي:", "2:15").isEmpty()) << missions.toStdString();
    EXPECT_FALSE(lineWith(missions, "داخل شهر روزانه:", "2").isEmpty());

    // Three days of a yearly allowance of 14,400 minutes in Mehr: 1,200 - 1,440.
    const QString monthly = text("leave-monthly");
    EXPECT_TRUE(monthly.contains("ماه:مهر")) << monthly.toStdString();
    // 1,200 − 1,440 = −240 minutes, printed as -4:0 after a zero column.
    EXPECT_FALSE(lineWith(monthly, "| 0 | -4:0 |").isEmpty()) << monthly.toStdString();

    // Two days of the crossing leave in Shahrivar, two in Mehr.
    const QString yearly = text("leave-yearly");
    const QString days = lineWith(yearly, "روز | 0 | 0 | 0 | 0 | 0 | 2 | 2");
    EXPECT_FALSE(days.isEmpty()) << yearly.toStdString();

    const QString balance = text("leave-balance");
    EXPECT_FALSE(lineWith(balance, "00000001", "بدهکار").isEmpty()) << balance.toStdString();
    EXPECT_FALSE(lineWith(balance, "| 1 | 0:20 |").isEmpty());
    EXPECT_FALSE(lineWith(balance, "00000002", "بستانکار").isEmpty());
    // The owing line is silver from end to end; the others are not filled.
    const RenderedReport balancePages = render(*FindReportKind("leave-balance"));
    // Returns the fill of the first item with exactly this text. The sentinel 0x123456 for a
    // missing cell makes both the silver check and the nullopt check fail.
    const auto fillOf = [&](const QString& cell) -> std::optional<unsigned> {
        for (const PageItem& item : balancePages.pages.first().items)
            if (item.text == cell)
                return item.fill;
        return 0x123456;
    };
    EXPECT_EQ(fillOf("بدهکار"), std::optional<unsigned>(0xC0C0C0));
    EXPECT_EQ(fillOf("مريم"), std::optional<unsigned>(0xC0C0C0));
    EXPECT_EQ(fillOf("بستانکار"), std::nullopt);

    // The one who left is in none of them.
    for (const ReportKind& kind : ReportKinds()) {
        // Only the leave-* reports and mission-detail are checked for the card number 00000004.
        if (QString(kind.name).startsWith("leave-") || QString(kind.name) == "mission-detail") {
            EXPECT_FALSE(text(kind.name).contains("00000004")) << kind.name;
        }
    }
}

// Instantiates the parameterised tests through the project's engine macro, so each test runs for
// every engine it lists.
QELVAN_INSTANTIATE_ENGINES(ReportGoldenTest);

} // namespace
} // namespace qelvan::reports
