/*
 * Checks the payroll computation against the data PayrollFixture writes. ComputeSlips gives one
 * master per paid person and detail rows per item, coefficient or attendance amount, and
 * BuildPayrollSheet lays the same amounts out as one row per person. Each test opens a fresh
 * scratch database for the current engine and seeds it through fixture_ before computing. The
 * tests compare as-entered amounts (Ezafat, Kosor, Hoghogh) with scaled ones (the same names with
 * a trailing underscore). The last test writes the sheet as CSV, JSON and workbook and compares
 * them with golden output.
 */
#include "payroll/payroll_report.h"
#include "payroll/payroll_sheet.h"
#include "payroll/payroll_slip.h"
#include "payroll/payroll_tables.h"

#include "core/user_error.h"
#include "payroll_fixture.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qelvan::payroll {
namespace {

using qelvan::testing::EngineTest;
using ::testing::HasSubstr;

// Money keeps four decimal places, so fromWhole(1) equals fromUnits(10,000); that is why 125,000
// units print as 12.5 in the text tests.
Money whole(int64_t amount)
{
    return Money::fromWhole(amount);
}

class PayrollSlipTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        db_ = std::make_unique<db::Database>(scratch().open());
        fixture_ = std::make_unique<testing::PayrollFixture>(*db_);
    }

    // A linear search that returns nullptr for a person with no slip, such as person 4 of the
    // standard data.
    const SlipMaster* masterOf(const SlipData& data, int person)
    {
        for (const SlipMaster& m : data.masters)
            if (m.PERSONELSID == person)
                return &m;
        return nullptr;
    }

    // The scaled amount of a person's row by name: Ezafat_ + Kosor_.
    static std::optional<Money> scaledOf(const SlipData& data, int person, const QString& name)
    {
        // An absent half counts as zero. Returning nullopt when no row matches lets tests tell a
        // missing row from a zero amount, as with person 2's overtime.
        for (const SlipDetail& d : data.details)
            if (d.IOPERSONELSId == person && d.Name == name)
                return d.Ezafat_.value_or(Money()) + d.Kosor_.value_or(Money());
        return std::nullopt;
    }

    std::unique_ptr<db::Database> db_;
    std::unique_ptr<testing::PayrollFixture> fixture_;
};

TEST_P(PayrollSlipTest, ScaledAmountsOfEveryRowSource)
{
    fixture_->standard();
    const SlipData data = ComputeSlips(*db_, fixture_->month());
    struct Case {
        int person;
        const char* name;
        int64_t scaled;
    };
    const Case cases[] = {
        {1, "حقوق پايه", 2'200'000}, // 100,000 a day × 22 days
        {1, "بيمه", 1'000'000}, // fixed
        {1, "سهم کارفرما", 70'000}, // 7 percent of a deduction-type item, as an addition
        {1, "ماليات", 70'000}, // and as a deduction
        {1, "پاداش ويژه", 220'000}, // his own 10 percent of the daily base, also daily
        {1, kOvertimeName, 90'000}, // 1,000 a minute × 90 minutes
        {1, kHolidayWorkName, 0},
        {2, "حق ساعتي", 8'025'000}, // 50,000 an hour × 9,630 minutes (160:30)
        {2, "حقوق پايه", 2'000'000},
        {3, "حقوق پايه", 0}, // no attendance: the daily and hourly items scale to 0
        {3, "حق ساعتي", 0},
        {3, "بيمه", 500'000},
        {3, "ماليات", 35'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaledOf(data, c.person, c.name), whole(c.scaled)) << c.person << " " << c.name;

    // The personal coefficient is on its own person's slip only; no rate
    // row, no attendance rows priced.
    EXPECT_FALSE(scaledOf(data, 2, "پاداش ويژه"));
    EXPECT_FALSE(scaledOf(data, 2, kOvertimeName));

    const SlipDetail* insurance = nullptr;
    for (const SlipDetail& d : data.details)
        if (d.IOPERSONELSId == 1 && d.Name == "ماليات")
            insurance = &d;
    ASSERT_TRUE(insurance);
    // The deduction-type row keeps its as-entered amount in Kosor, which is 7 percent of the fixed
    // 1,000,000, and its Ezafat is zero.
    EXPECT_EQ(insurance->Type, ItemType::Deduction);
    EXPECT_EQ(insurance->Kosor, whole(70'000));
    EXPECT_EQ(insurance->Ezafat, Money());
}

TEST_P(PayrollSlipTest, MastersCarryAttendanceAndBothKindsOfTotals)
{
    fixture_->standard();
    const SlipData data = ComputeSlips(*db_, fixture_->month());
    ASSERT_EQ(data.masters.size(), 3); // person 4 has attendance and nothing else: no slip
    // Masters come in person order here: the first carries code 00000001 and the last 00000003.
    EXPECT_EQ(data.masters[0].PERSONELSCODE, "00000001");
    EXPECT_EQ(data.masters[2].PERSONELSCODE, "00000003");
    EXPECT_FALSE(masterOf(data, 4));

    const SlipMaster& one = *masterOf(data, 1);
    EXPECT_EQ(one.IsKarkard, 22);
    // Karkard counts minutes, so 22 days of 480 gives 10,560; IsKarkard counts the days and
    // EzafeKar the overtime minutes.
    EXPECT_EQ(one.Karkard, 22 * 480);
    EXPECT_EQ(one.EzafeKar, 90);
    // As entered: the daily wage counted once.
    EXPECT_EQ(one.Ezafat, whole(100'000 + 70'000 + 10'000 + 90'000));
    EXPECT_EQ(one.Kosor, whole(1'070'000));
    EXPECT_EQ(one.Hoghogh, one.Ezafat - one.Kosor);
    // Scaled: what is paid.
    EXPECT_EQ(one.Ezafat_, whole(2'200'000 + 70'000 + 220'000 + 90'000));
    EXPECT_EQ(one.Kosor_, whole(1'070'000));
    // 1,510,000 is 2,580,000 of scaled additions minus 1,070,000 of deductions, which are the
    // fixed 1,000,000 plus 70,000 at 7 percent.
    EXPECT_EQ(one.Hoghogh_, whole(1'510'000));

    const SlipMaster& two = *masterOf(data, 2);
    EXPECT_EQ(two.Karkard, 9'630);
    EXPECT_EQ(two.Hoghogh_, whole(10'025'000));

    const SlipMaster& three = *masterOf(data, 3);
    EXPECT_EQ(three.IsKarkard, 0);
    // Without attendance only the fixed and percentage rows remain: 35,000 − 500,000 − 35,000 =
    // −500,000, and the negative net is kept as computed.
    EXPECT_EQ(three.Hoghogh_, whole(35'000 - 500'000 - 35'000));

    // FieldsOf gives the report fields, with money as plain text without separators and minutes as
    // integers.
    const QVariantMap fields = FieldsOf(one);
    EXPECT_EQ(fields.value("Hoghogh_").toString(), "1510000");
    EXPECT_EQ(fields.value("Karkard").toLongLong(), 22 * 480);
}

TEST_P(PayrollSlipTest, ScopeAndPeriodLimitTheSlips)
{
    fixture_->standard();
    // This attendance row lies outside the month. EzafeKar staying at 90 shows it was not counted,
    // and the person scope leaves only person 1's master and details.
    fixture_->day({1, 40, 480, 600}); // outside the month
    const SlipData one = ComputeSlips(*db_, fixture_->month(calc::PersonScope::person(1)));
    ASSERT_EQ(one.masters.size(), 1);
    EXPECT_EQ(one.masters[0].EzafeKar, 90);
    for (const SlipDetail& d : one.details)
        EXPECT_EQ(d.IOPERSONELSId, 1);
}

TEST_P(PayrollSlipTest, ExactMoneyRoundsHalfAwayFromZero)
{
    fixture_->person(1, "00000001", "الف", "ب");
    const int item = fixture_->item("پايه", ItemType::Addition);
    fixture_->amount(1, item, "12345.6789", Proportion::PerHourWorked);
    fixture_->coefficient("سهم", ItemType::Deduction, item, 7.5);
    fixture_->rates(1, "0.3333", QVariant(), QVariant(), "12.5");
    fixture_->day({1, 0, 1, 0, 0, 0, 3}); // one minute worked, three of mission
    const SlipData data = ComputeSlips(*db_, fixture_->month());
    // 12,345.6789 × 1 / 60 = 205.761315 → 205.7613
    EXPECT_EQ(scaledOf(data, 1, "پايه"), Money::fromUnits(2'057'613));
    // 7.5 % of 12,345.6789 = 925.9259175 → 925.9259, then an hour's share: 15.43209833 → 15.4321
    EXPECT_EQ(scaledOf(data, 1, "سهم"), Money::fromUnits(154'321));
    EXPECT_EQ(scaledOf(data, 1, kOvertimeName), Money()); // NULL minutes and rates count as 0
    // Three mission minutes at 12.5 give 37.5, which is 375,000 units.
    EXPECT_EQ(scaledOf(data, 1, kMissionName), Money::fromUnits(375'000));
    EXPECT_EQ(scaledOf(data, 1, kShortfallName), Money());
}

TEST_P(PayrollSlipTest, SeveralRateRowsStopWithThePersonsNamed)
{
    fixture_->standard();
    // standard() already gives person 1 a rate row, so this second one makes the computation
    // refuse rather than pay overtime twice.
    fixture_->rates(1, "2000");
    try {
        ComputeSlips(*db_, fixture_->month());
        FAIL() << "paid twice";
    } catch (const UserError& e) {
        EXPECT_THAT(e.message(), HasSubstr(kSeveralRatesMessage));
        // The message names each offending person by code and name, and only those persons.
        EXPECT_THAT(e.message(), HasSubstr("00000001 علي رضايي"));
        EXPECT_THAT(e.message(), ::testing::Not(HasSubstr("00000002")));
    }
    // Someone else's slip is not held up by it.
    EXPECT_EQ(ComputeSlips(*db_, fixture_->month(calc::PersonScope::person(2))).masters.size(), 1);
}

TEST_P(PayrollSlipTest, SheetColumnsAndSameNamedRowsAddUp)
{
    fixture_->standard();
    // A coefficient named like an item, and one named like a fixed column.
    fixture_->coefficient("حق ساعتي", ItemType::Addition, fixture_->base, 10);
    fixture_->coefficient(kOvertimeName, ItemType::Addition, fixture_->insurance, 1);
    const PayrollSheet sheet = BuildPayrollSheet(*db_, fixture_->month());
    const QStringList expected = FixedSheetColumns()
        + QStringList{"حقوق پايه", "بيمه", "حق ساعتي", "سهم کارفرما", "ماليات", "پاداش ويژه"};
    EXPECT_EQ(sheet.columns, expected);
    ASSERT_EQ(sheet.rows.size(), 3);
    const auto cell
        = [&](int row, const QString& column) { return sheet.rows[row][sheet.columns.indexOf(column)]; };
    // Person 2: 8,025,000 of the hourly item and 10 percent of 100,000 a day for 20 days.
    EXPECT_EQ(cell(1, "حق ساعتي"), "8225000");
    // Person 1: 90 minutes of overtime and 1 percent of 1,000,000.
    EXPECT_EQ(cell(0, kOvertimeName), "100000");
    // An empty cell, rather than "0", marks a person without a rate row.
    EXPECT_EQ(cell(1, kOvertimeName), ""); // no rate row
    // Every row's cells add up to its totals.
    for (const QStringList& row : sheet.rows) {
        Money additions;
        Money deductions;
        // Money columns start at index 9. Columns 13, 14 and 15 hold the additions total, the
        // deductions total and the net, so they are skipped while summing and checked afterwards.
        // Deductions are told apart by column name only.
        for (qsizetype c = 9; c < row.size(); ++c) {
            if (c >= 13 && c <= 15)
                continue;
            // An empty cell parses to nullopt and counts as zero.
            const Money m = MoneyFromValue(row[c]).value_or(Money());
            const QString& name = sheet.columns[c];
            if (name == "بيمه" || name == "ماليات" || name == kShortfallName)
                deductions += m;
            else
                additions += m;
        }
        EXPECT_EQ(PlainMoneyText(additions), row[13]) << row[0].toStdString();
        EXPECT_EQ(PlainMoneyText(deductions), row[14]) << row[0].toStdString();
        EXPECT_EQ(PlainMoneyText(additions - deductions), row[15]) << row[0].toStdString();
    }
}

TEST_P(PayrollSlipTest, RenamedItemRenamesItsColumn)
{
    fixture_->standard();
    // The column title follows the item's current name in FHEzafatKosor, so a rename in the table
    // changes the sheet without any other edit.
    db_->exec(QString("UPDATE FHEzafatKosor SET Name = 'مزد روزانه' WHERE id = %1").arg(fixture_->base));
    const PayrollSheet sheet = BuildPayrollSheet(*db_, fixture_->month());
    EXPECT_FALSE(sheet.columns.contains("حقوق پايه"));
    const qsizetype column = sheet.columns.indexOf("مزد روزانه");
    // The renamed item still lands among the item columns after the fixed ones, holding person 1's
    // 22 days of 100,000.
    ASSERT_GE(column, PayrollSheet::kFixedColumns);
    EXPECT_EQ(sheet.rows[0][column], "2200000");
}

TEST_P(PayrollSlipTest, GoldenSheetAsCsvJsonAndWorkbook)
{
    fixture_->standard();
    const PayrollSheet sheet = BuildPayrollSheet(*db_, fixture_->month());
    QTemporaryDir dir;
    const QString csv = dir.filePath("sheet.csv");
    WriteSheetCsv(sheet, csv);
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QFile golden(QStringLiteral(QELVAN_TEST_DATA "/payroll/pivot.csv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    // The CSV is compared byte for byte with the golden file, so any change of order, quoting or
    // number format fails here.
    EXPECT_EQ(written.readAll().toStdString(), golden.readAll().toStdString());

    const QJsonArray json = QJsonDocument::fromJson(SheetJson(sheet)).array();
    ASSERT_EQ(json.size(), 3);
    // JSON objects are keyed by column title, and 160:30 is person 2's 9,630 minutes written as
    // hours and minutes.
    EXPECT_EQ(json[0].toObject().value("قابل پرداخت").toString(), "1510000");
    EXPECT_EQ(json[1].toObject().value("س کارکرد").toString(), "160:30");

    // The workbook replaces an older file only when complete.
    const QString xlsx = dir.filePath("sheet.xlsx");
    QFile old(xlsx);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    WriteSheetXlsx(sheet, xlsx);
    QFile book(xlsx);
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    EXPECT_EQ(book.read(2), "PK"); // a zip container
    // Only sheet.csv and sheet.xlsx remain, hidden files included, so the write left no temporary
    // file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left
    // A path inside a missing directory is reported as a UserError.
    EXPECT_THROW(WriteSheetXlsx(sheet, dir.filePath("missing/sheet.xlsx")), UserError);
}

QELVAN_INSTANTIATE_ENGINES(PayrollSlipTest);

} // namespace
} // namespace qelvan::payroll
