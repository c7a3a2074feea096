/*
 * Tests the money text helpers and the validation done by the payroll table services. Each service
 * checks a record in save() and throws UserError carrying one of the message constants, and
 * refusal() turns that into a string that is empty on success. The amount and rate services hold a
 * person chosen by setPerson. That call must come before a save, and it decides which person a row
 * is stored under and which rows load() returns.
 */
#include "payroll/payroll_tables.h"

#include "core/user_error.h"
#include "payroll_fixture.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace qelvan::payroll {
namespace {

using qelvan::testing::EngineTest;

TEST(PayrollMoneyText, PlainWhileEditingSeparatedInLists)
{
    // Money counts ten-thousandths, so 15,000,000,000 units are 1,500,000 and 1 unit is 0.0001.
    // Plain text drops trailing zeros and separators but keeps the minus sign.
    const std::pair<int64_t, const char*> plain[]
        = {{0, "0"}, {15'000'000'000, "1500000"}, {125'000, "12.5"}, {1, "0.0001"}, {-125'000, "-12.5"}};
    for (const auto& [units, text] : plain)
        EXPECT_EQ(PlainMoneyText(Money::fromUnits(units)), text) << units;
    EXPECT_EQ(ShownMoneyText(Money::fromWhole(1'500'000)), "1,500,000");
    // What the engines hand back for a money column.
    EXPECT_EQ(MoneyFromValue(QVariant("100000.0000")), Money::fromWhole(100'000));
    EXPECT_EQ(MoneyFromValue(QVariant(12.5)), Money::fromUnits(125'000));
    EXPECT_EQ(MoneyFromValue(QVariant(100000)), Money::fromWhole(100'000));
    EXPECT_FALSE(MoneyFromValue(QVariant()));
}

class PayrollTablesTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        db_ = std::make_unique<db::Database>(scratch().open());
        fixture_ = std::make_unique<testing::PayrollFixture>(*db_);
        fixture_->person(1, "00000001", "علي", "رضايي");
        fixture_->person(2, "00000002", "مريم", "احمدي");
        // item_ is the id of the one item, used as FHEzafatKosorId in the coefficient and amount
        // records.
        item_ = fixture_->item("حقوق پايه", ItemType::Addition);
    }

    // The message of a refused save, empty when it was stored.
    static std::string refusal(services::TableService& service, Record record, bool isNew = true)
    {
        try {
            service.save(record, isNew);
        } catch (const UserError& e) {
            return e.message();
        }
        return {};
    }

    std::unique_ptr<db::Database> db_;
    std::unique_ptr<testing::PayrollFixture> fixture_;
    int item_ = 0;
};

TEST_P(PayrollTablesTest, RefusalsInPersian)
{
    ItemService items(*db_);
    CoefficientService coefficients(*db_);
    AmountService amounts(*db_);
    amounts.setPerson(1);
    // The item id also goes in as text, so the services must accept an id given as a string.
    const QString item = QString::number(item_);
    struct Case {
        services::TableService* service;
        Record record;
        const char* message;
    };
    // Each case breaks one rule and keeps the rest valid. The broken rules are a blank or
    // whitespace-only name, Type 3, a missing or unknown item (999), an empty or non-numeric
    // percent, an empty, malformed or negative amount, and NesbatKarkard 3.
    const Case cases[] = {
        {&items, {{"Name", "  "}, {"Type", 1}}, kNoNameMessage},
        {&items, {{"Name", "ماليات"}, {"Type", 3}}, kNoTypeMessage},
        {&coefficients, {{"Name", "سهم"}, {"Type", 1}, {"Darsad", "7"}}, kNoItemMessage},
        {&coefficients, {{"Name", "سهم"}, {"Type", 1}, {"FHEzafatKosorId", 999}, {"Darsad", "7"}},
            kUnknownItemMessage},
        {&coefficients, {{"Name", "سهم"}, {"Type", 1}, {"FHEzafatKosorId", item}, {"Darsad", ""}},
            kNoPercentMessage},
        {&coefficients, {{"Name", "سهم"}, {"Type", 1}, {"FHEzafatKosorId", item}, {"Darsad", "هفت"}},
            kWrongPercentMessage},
        {&coefficients, {{"Name", ""}, {"Type", 1}, {"FHEzafatKosorId", item}, {"Darsad", "7"}},
            kNoNameMessage},
        {&amounts, {{"FHEzafatKosorId", item}, {"Mablagh", ""}}, kNoAmountMessage},
        {&amounts, {{"FHEzafatKosorId", item}, {"Mablagh", "12x"}}, kWrongAmountMessage},
        {&amounts, {{"FHEzafatKosorId", item}, {"Mablagh", "-5"}}, kWrongAmountMessage},
        {&amounts, {{"FHEzafatKosorId", item}, {"Mablagh", "5"}, {"NesbatKarkard", 3}}, kNoProportionMessage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(*c.service, c.record), c.message) << c.message;
}

TEST_P(PayrollTablesTest, AmountsBelongToThePersonChosenAndOncePerItem)
{
    AmountService amounts(*db_);
    // Before setPerson is called, the amount service refuses even an otherwise valid row.
    EXPECT_EQ(refusal(amounts, {{"FHEzafatKosorId", item_}, {"Mablagh", "1"}}), kNoPersonMessage);
    amounts.setPerson(1);
    // Whatever person the row held, and separators or Persian digits as typed.
    EXPECT_EQ(refusal(amounts,
                  {{"IOPERSONELSId", 2}, {"FHEzafatKosorId", item_}, {"Mablagh", "۱٬۵۰۰٬۰۰۰٫۵"},
                      {"NesbatKarkard", 1}}),
        "");
    const QList<Record> rows = amounts.load();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("IOPERSONELSId").toInt(), 1);
    EXPECT_EQ(rows[0].value("Mablagh").toString(), "1500000.5");
    amounts.setPerson(2);
    EXPECT_TRUE(amounts.load().isEmpty());
    amounts.setPerson(1);
    // A second amount of the same item for the same person is refused, but editing the stored row
    // with isNew false is not.
    EXPECT_EQ(refusal(amounts, {{"FHEzafatKosorId", item_}, {"Mablagh", "2"}}), kDuplicateAmountMessage);
    Record edited = rows[0];
    edited.insert("Mablagh", "1,600,000");
    EXPECT_EQ(refusal(amounts, edited, false), ""); // editing its own row is no duplicate
    EXPECT_EQ(amounts.load()[0].value("Mablagh").toString(), "1600000");

    // An item in use stays.
    ItemService items(*db_);
    // Removing an item that an amount row still uses throws UndoingRefusal.
    EXPECT_THROW(items.remove(item_), services::UndoingRefusal);
}

TEST_P(PayrollTablesTest, OneRateRowPerPerson)
{
    RateService rates(*db_);
    rates.setPerson(1);
    Record first{{"MablaghEzafekar", "1000"}, {"MablaghKasrkar", ""}};
    ASSERT_EQ(refusal(rates, first), "");
    EXPECT_EQ(refusal(rates, {{"MablaghEzafekar", "2000"}}), kSecondRateMessage);
    Record stored = rates.load()[0];
    // An empty rate text is stored as NULL, not as zero.
    EXPECT_TRUE(stored.value("MablaghKasrkar").isNull());
    stored.insert("MablaghTatilkar", "1500");
    EXPECT_EQ(refusal(rates, stored, false), "");
    rates.setPerson(2);
    // The one-row rule holds per person, so person 2 may still add a row.
    EXPECT_EQ(refusal(rates, {{"MablaghEzafekar", "2000"}}), "");
}

QELVAN_INSTANTIATE_ENGINES(PayrollTablesTest);

} // namespace
} // namespace qelvan::payroll
