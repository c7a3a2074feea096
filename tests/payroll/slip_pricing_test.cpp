// The slip rules over inputs in memory: no database is opened here.

#include "payroll/payroll_report.h"
#include "payroll/slip_pricing.h"

#include "core/user_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace qelvan::payroll {
namespace {

using ::testing::HasSubstr;
using Attendance = SlipInput::Attendance;

// Builds an exact Money from decimal text so expectations carry no binary rounding; the parsed
// optional is dereferenced, so every literal passed here must parse.
Money exact(const char* text)
{
    return *Money::parse(text);
}

// Renders an optional amount with four decimals, or none when absent, so present and missing
// scaled amounts compare as plain strings.
std::string text(const std::optional<Money>& m)
{
    return m ? m->format(4) : "none";
}

// The code is the id zero-padded to eight digits, so person(2) gets 00000002; the first name ends
// in the id and the last name is shared, which is the shape the rate-rows error message is checked
// against.
SlipInput::Person person(int id)
{
    return {id, QString("%1").arg(id, 8, 10, QChar('0')), "نام" + QString::number(id), "خانوادگي"};
}

// The rows of one person as "name:entered:scaled", in slip order.
std::vector<std::string> linesOf(const SlipData& data, int personId)
{
    std::vector<std::string> lines;
    for (const SlipDetail& d : data.details)
        if (d.IOPERSONELSId == personId) {
            // Each row prints only its own side: an addition shows Ezafat and Ezafat_ after a
            // plus, a deduction shows Kosor and Kosor_ after a minus, so the sign marks the side
            // while the numbers stay positive, as in -1,000,000.0000.
            const bool added = d.Type == ItemType::Addition;
            lines.push_back(d.Name.toStdString() + (added ? " +" : " -")
                + (added ? d.Ezafat : d.Kosor).format(4) + " " + text(added ? d.Ezafat_ : d.Kosor_));
        }
    return lines;
}

// Returns a pointer into data.masters, valid only while data lives, or nullptr when the person got
// no slip; callers below dereference it only for persons expected to have a slip.
const SlipMaster* masterOf(const SlipData& data, int personId)
{
    for (const SlipMaster& m : data.masters)
        if (m.PERSONELSID == personId)
            return &m;
    return nullptr;
}

TEST(SlipPricing, AnAmountFollowsTheAttendanceByItsProportion)
{
    // Each case has one person, one item and one amount priced against the case's attendance;
    // scaled is what the proportion yields, or none when the mode is unknown.
    struct Case {
        const char* what;
        ItemType type;
        Proportion proportion;
        const char* amount;
        Attendance at;
        std::optional<const char*> scaled; // none: no scaled amount
    };
    // Worked numbers: per day, 100000 × 22 days = 2200000; per hour, 50000 × 9630 minutes / 60 =
    // 8025000; a deduction of 600 × 90 / 60 = 900; 12345.6789 × 1 / 60 = 205.761315, kept to four
    // places as 205.7613; 0.0001 × 30 / 60 = 0.00005, a half that rounds up to 0.0001; with no
    // attendance the daily and hourly kinds give 0, and mode 3 gives no scaled amount at all.
    const Case cases[] = {
        {"fixed", ItemType::Addition, Proportion::Fixed, "1000000", {.working = 9630, .daysWorked = 20},
            "1000000"},
        {"fixed, no work", ItemType::Deduction, Proportion::Fixed, "500000", {}, "500000"},
        {"per day worked", ItemType::Addition, Proportion::PerDayWorked, "100000",
            {.working = 22 * 480, .daysWorked = 22}, "2200000"},
        {"per day, no work", ItemType::Addition, Proportion::PerDayWorked, "100000", {}, "0"},
        {"per hour: the minutes multiplied before the division", ItemType::Addition,
            Proportion::PerHourWorked, "50000", {.working = 9630, .daysWorked = 20}, "8025000"},
        {"per hour of a deduction", ItemType::Deduction, Proportion::PerHourWorked, "600", {.working = 90},
            "900"},
        {"per hour, rounded to the ten-thousandth", ItemType::Addition, Proportion::PerHourWorked,
            "12345.6789", {.working = 1}, "205.7613"},
        {"per hour, a half rounded away from zero", ItemType::Addition, Proportion::PerHourWorked, "0.0001",
            {.working = 30}, "0.0001"},
        {"per hour, no work", ItemType::Deduction, Proportion::PerHourWorked, "50000", {}, "0"},
        {"a stored mode of no known kind", ItemType::Addition, static_cast<Proportion>(3), "100000",
            {.working = 480, .daysWorked = 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SlipInput input;
        input.persons = {person(1)};
        input.items.insert(7, {"پايه", c.type});
        // An amount row holds person, item, amount and proportion; item 7 is the only item, so
        // each case yields exactly one detail.
        input.amounts = {{1, 7, exact(c.amount), c.proportion}};
        input.attendance.insert(1, c.at);
        const SlipData data = PriceSlips(input);
        ASSERT_EQ(data.masters.size(), 1) << c.what;
        ASSERT_EQ(data.details.size(), 1) << c.what;
        const SlipDetail& d = data.details[0];
        const SlipMaster& m = data.masters[0];
        const std::optional<Money> scaled
            = c.scaled ? std::optional<Money>(exact(*c.scaled)) : std::optional<Money>();
        const bool added = c.type == ItemType::Addition;
        // The amount as entered on its own side, and scaled there.
        EXPECT_EQ(added ? d.Ezafat : d.Kosor, exact(c.amount)) << c.what;
        // The entered amount on the opposite side is always zero.
        EXPECT_EQ(added ? d.Kosor : d.Ezafat, Money()) << c.what;
        EXPECT_EQ(text(added ? d.Ezafat_ : d.Kosor_), text(scaled)) << c.what;
        // The opposite side's scaled amount is zero when the case has a scaled amount and none
        // when it does not, so an unknown proportion leaves both scaled sides empty.
        EXPECT_EQ(text(added ? d.Kosor_ : d.Ezafat_), text(scaled ? std::optional<Money>(Money()) : scaled))
            << c.what;
        // No scaled amount counts as 0 in what is paid.
        const Money paid = scaled.value_or(Money());
        // Hoghogh_ is the scaled net, positive for an addition and negative for a deduction;
        // Hoghogh is the same net taken from the amounts as entered.
        EXPECT_EQ(m.Hoghogh_, added ? paid : -paid) << c.what;
        EXPECT_EQ(m.Hoghogh, added ? exact(c.amount) : -exact(c.amount)) << c.what;
        // The master copies the attendance: Karkard gets the working minutes and IsKarkard the
        // days worked.
        EXPECT_EQ(m.Karkard, c.at.working) << c.what;
        EXPECT_EQ(m.IsKarkard, c.at.daysWorked) << c.what;
    }
}

TEST(SlipPricing, CoefficientsShareTheirItemsAmountAndItsProportion)
{
    SlipInput input;
    // Person 1 holds both items and person 2 only the daily base, so the shares of item 1 can
    // reach person 1 alone.
    input.persons = {person(1), person(2)};
    input.items.insert(1, {"بيمه", ItemType::Deduction});
    input.items.insert(2, {"حقوق پايه", ItemType::Addition});
    input.amounts = {
        {1, 1, exact("1000000"), Proportion::Fixed},
        {1, 2, exact("100000"), Proportion::PerDayWorked},
        {2, 2, exact("100000"), Proportion::PerDayWorked},
    };
    // A coefficient row holds the person it belongs to (0 for everyone), its name, its own type,
    // the item it takes a share of and a percent; the share's type need not match the item's type.
    input.coefficients = {
        {1, "پاداش ويژه", ItemType::Addition, 2, exact("10")}, // person 1's own, listed first
        {0, "سهم کارفرما", ItemType::Addition, 1, exact("7")}, // of a deduction-type item, as an addition
        {0, "ماليات", ItemType::Deduction, 1, exact("7")},
        {3, "پاداش ديگر", ItemType::Addition, 2, exact("50")}, // someone else's
    };
    input.attendance.insert(1, {.working = 22 * 480, .daysWorked = 22});
    input.attendance.insert(2, {.working = 20 * 480, .daysWorked = 20});
    // Person 1's employer share and tax are each 7% of 1000000 = 70000, fixed like the insurance
    // amount; the own bonus is 10% of 100000 = 10000 a day, which 22 days scale to 220000.
    const SlipData data = PriceSlips(input);

    // Amounts, then everyone's coefficients, then one's own; a share of a
    // daily amount is daily too.
    EXPECT_THAT(linesOf(data, 1),
        ::testing::ElementsAre("بيمه -1,000,000.0000 1,000,000.0000",
            "حقوق پايه +100,000.0000 2,200,000.0000", "سهم کارفرما +70,000.0000 70,000.0000",
            "ماليات -70,000.0000 70,000.0000", "پاداش ويژه +10,000.0000 220,000.0000"));
    // No insurance amount, so no share of it.
    EXPECT_THAT(linesOf(data, 2), ::testing::ElementsAre("حقوق پايه +100,000.0000 2,000,000.0000"));

    // Traced totals: entered additions 100000 + 70000 + 10000 = 180000 and deductions 1000000 +
    // 70000 = 1070000, net -890000; scaled additions 2200000 + 70000 + 220000 = 2490000, net
    // 2490000 - 1070000 = 1420000.
    const SlipMaster& one = *masterOf(data, 1);
    // As entered: the daily wage counted once.
    EXPECT_EQ(one.Ezafat, exact("180000"));
    EXPECT_EQ(one.Kosor, exact("1070000"));
    EXPECT_EQ(one.Hoghogh, exact("-890000"));
    // Scaled: what is paid.
    EXPECT_EQ(one.Ezafat_, exact("2490000"));
    EXPECT_EQ(one.Kosor_, exact("1070000"));
    EXPECT_EQ(one.Hoghogh_, exact("1420000"));
}

TEST(SlipPricing, AShareIsRoundedHalfAwayFromZero)
{
    struct Case {
        const char* amount;
        const char* percent;
        const char* share;
    };
    // The share is amount × percent / 100 kept to four places: 12345.6789 × 7.5% = 925.9259175
    // rounds down to 925.9259; 0.0003 × 50% = 0.00015 rounds up to 0.0002; 0.0001 × 49.9999% =
    // 0.0000499999 is under half a unit and rounds to 0.
    const Case cases[] = {
        {"1000000", "7", "70000"},
        {"12345.6789", "7.5", "925.9259"}, // 925.9259175
        {"0.0001", "50", "0.0001"}, // half of the smallest unit
        {"0.0003", "50", "0.0002"},
        {"0.0001", "49.9999", "0"},
    };
    for (const Case& c : cases) {
        SlipInput input;
        input.persons = {person(1)};
        input.items.insert(1, {"پايه", ItemType::Addition});
        input.amounts = {{1, 1, exact(c.amount), Proportion::Fixed}};
        input.coefficients = {{0, "سهم", ItemType::Addition, 1, exact(c.percent)}};
        const SlipData data = PriceSlips(input);
        // The base amount's detail comes first and the share's second, so index 1 is the share;
        // both are fixed additions, so no attendance is needed.
        ASSERT_EQ(data.details.size(), 2);
        EXPECT_EQ(data.details[1].Ezafat_, exact(c.share)) << c.amount << " × " << c.percent << "%";
    }
}

TEST(SlipPricing, RatesPriceTheMinutesOfEachKindInFourLines)
{
    struct Case {
        const char* what;
        SlipInput::Rates rates;
        Attendance at;
        std::vector<std::string> lines;
        const char* payable;
    };
    // Rates are per minute, in the order overtime, holiday, shortfall, mission: 90 × 1000 = 90000,
    // 60 × 1500 = 90000, 45 × 800 = 36000 kept back and 120 × 3000 = 360000, so 90000 + 90000 -
    // 36000 + 360000 = 504000 is paid; working minutes are not priced by rates.
    const Case cases[] = {
        {"every kind", {exact("1000"), exact("1500"), exact("800"), exact("3000")},
            {.working = 9600,
                .overtime = 90,
                .holiday = 60,
                .shortfall = 45,
                .mission = 120,
                .daysWorked = 20},
            {"اضافه کار +90,000.0000 90,000.0000", "تعطيل کار +90,000.0000 90,000.0000",
                "کسر کار -36,000.0000 36,000.0000", "ماموريت +360,000.0000 360,000.0000"},
            "504000"},
        {"fractions of a unit per minute", {exact("0.3333"), Money(), Money(), exact("12.5")},
            {.working = 1, .overtime = 1, .mission = 3},
            {"اضافه کار +0.3333 0.3333", "تعطيل کار +0.0000 0.0000", "کسر کار -0.0000 0.0000",
                "ماموريت +37.5000 37.5000"},
            "37.8333"},
        {"a shortfall larger than the rest", {exact("100"), Money(), exact("2000"), Money()},
            {.overtime = 10, .shortfall = 30},
            {"اضافه کار +1,000.0000 1,000.0000", "تعطيل کار +0.0000 0.0000",
                "کسر کار -60,000.0000 60,000.0000", "ماموريت +0.0000 0.0000"},
            "-59000"},
        {"no work: a slip of zeros", {exact("1000"), exact("1500"), exact("800"), exact("3000")}, {},
            {"اضافه کار +0.0000 0.0000", "تعطيل کار +0.0000 0.0000", "کسر کار -0.0000 0.0000",
                "ماموريت +0.0000 0.0000"},
            "0"},
    };
    // Every rate row yields the same four lines, even zero ones: 0.3333 × 1 + 12.5 × 3 = 37.8333,
    // and 100 × 10 - 2000 × 30 = -59000 leaves a negative payable.
    for (const Case& c : cases) {
        SlipInput input;
        input.persons = {person(1)};
        input.rates.insert(1, c.rates);
        input.attendance.insert(1, c.at);
        const SlipData data = PriceSlips(input);
        EXPECT_EQ(linesOf(data, 1), c.lines) << c.what;
        ASSERT_EQ(data.masters.size(), 1) << c.what;
        EXPECT_EQ(data.masters[0].Hoghogh_, exact(c.payable)) << c.what;
        EXPECT_EQ(data.masters[0].Hoghogh, exact(c.payable)) << c.what; // fixed: as entered is as paid
        // EzafeKar and Mamoryat copy the overtime and mission minutes from the attendance.
        EXPECT_EQ(data.masters[0].EzafeKar, c.at.overtime) << c.what;
        EXPECT_EQ(data.masters[0].Mamoryat, c.at.mission) << c.what;
    }
}

TEST(SlipPricing, ASlipForWhoeverHasSomethingToBePaidOrKeptBack)
{
    SlipInput input;
    // Slips come in the persons' order, whatever their keys.
    input.persons = {person(5), person(2), person(9), person(4), person(7)};
    input.items.insert(1, {"پايه", ItemType::Addition});
    input.amounts = {
        {2, 1, exact("100"), Proportion::Fixed},
        {5, 1, exact("200"), Proportion::PerDayWorked}, // no work: scales to 0, still a slip
        {9, 8, exact("300"), Proportion::Fixed}, // an item that is gone: not paid
        {6, 1, exact("400"), Proportion::Fixed}, // not among the persons
    };
    input.rates.insert(7, {}); // a rate row of nothing: four lines of 0
    input.attendance.insert(4, {.working = 480, .daysWorked = 1}); // work and nothing to price
    input.attendance.insert(2, {.working = 480, .daysWorked = 1});
    const SlipData data = PriceSlips(input);

    std::vector<int> masters;
    for (const SlipMaster& m : data.masters)
        masters.push_back(m.PERSONELSID);
    // Trace: 5 gets a slip from an amount that scales to 0, 2 from a fixed amount and 7 from its
    // rate row; 9 gets none, since its only amount is of item 8, which is missing from items; 4
    // gets none because it has attendance only; 6 is ignored as not a person.
    EXPECT_EQ(masters, (std::vector<int>{5, 2, 7}));
    std::vector<int> details;
    for (const SlipDetail& d : data.details)
        details.push_back(d.IOPERSONELSId);
    EXPECT_EQ(details, (std::vector<int>{5, 2, 7, 7, 7, 7})); // grouped in master order
    // Person 5 worked no day, so its daily 200 pays 0 while 200 stays as entered.
    EXPECT_EQ(masterOf(data, 5)->Hoghogh_, Money());
    EXPECT_EQ(masterOf(data, 5)->Hoghogh, exact("200"));
    EXPECT_EQ(masterOf(data, 2)->PERSONELSCODE, "00000002");
    EXPECT_EQ(masterOf(data, 2)->IsKarkard, 1);
}

TEST(SlipPricing, SeveralRateRowsStopTheSlipsNamingThePersons)
{
    SlipInput input;
    input.persons = {person(1), person(2), person(3)};
    // rows counts the rate rows a person has; any person with more than one stops the whole
    // pricing.
    input.rates.insert(1, {.overtime = exact("1000"), .rows = 2});
    input.rates.insert(2, {.overtime = exact("1000")});
    input.rates.insert(3, {.overtime = exact("1000"), .rows = 3});
    // The thrown UserError names each such person as code, first and last name, one per line in
    // the persons' order, and leaves out persons with a single row.
    try {
        PriceSlips(input);
        FAIL() << "paid twice";
    } catch (const UserError& e) {
        EXPECT_THAT(e.message(), HasSubstr(kSeveralRatesMessage));
        EXPECT_THAT(e.message(), HasSubstr("00000001 نام1 خانوادگي\n00000003 نام3 خانوادگي"));
        EXPECT_THAT(e.message(), ::testing::Not(HasSubstr("00000002")));
    }
    // With only person 2, who has a single row, pricing goes through.
    input.persons = {person(2)};
    EXPECT_EQ(PriceSlips(input).masters.size(), 1);
}

TEST(SlipColumns, TheFieldsTemplatesReadUnderTheirRules)
{
    SlipInput input;
    input.persons = {person(1)};
    input.items.insert(1, {"پايه", ItemType::Addition});
    input.items.insert(2, {"بيمه", ItemType::Deduction});
    // The third amount, of item 1 again with unknown mode 5, adds 10 to the entered additions but
    // gives no scaled amount.
    input.amounts = {
        {1, 1, exact("1234.5"), Proportion::Fixed},
        {1, 2, exact("2000000"), Proportion::Fixed},
        {1, 1, exact("10"), static_cast<Proportion>(5)},
    };
    // No rates are given, so the 30 overtime minutes price no lines and only the three amount
    // details exist.
    input.attendance.insert(1, {.working = 600, .overtime = 30, .daysWorked = 2});
    const SlipData data = PriceSlips(input);
    ASSERT_EQ(data.details.size(), 3);

    const QVariantMap master = FieldsOf(data.masters[0]);
    EXPECT_EQ(master.value("Karkard").toLongLong(), 600); // minutes as integers
    EXPECT_EQ(master.value("EzafeKar").toLongLong(), 30);
    EXPECT_EQ(master.value("IsKarkard").toInt(), 2);
    // Ezafat is 1234.5 + 10 = 1244.5 as entered; scaled, the unknown row counts as 0, so Hoghogh_
    // = 1234.5 - 2000000 = -1998765.5, and its shown form rounds the half away from zero to
    // -1,998,766.
    EXPECT_EQ(master.value("Ezafat").toString(), "1244.5"); // plain decimal text
    EXPECT_EQ(master.value("Hoghogh_").toString(), "-1998765.5");
    EXPECT_EQ(master.value("Hoghogh_Shown").toString(), "-1,998,766"); // rounded half away from zero
    // The words for a negative sum begin with a four-letter word, eight bytes in UTF-8, and end
    // with the currency unit.
    EXPECT_EQ(master.value("Hoghogh_Words").toString().toStdString().substr(0, 8), "منفي");
    EXPECT_TRUE(master.value("Hoghogh_Words").toString().endsWith(" ريال"));

    const QVariantMap added = FieldsOf(data.details[0]);
    // Type is stored as 1 for an addition and 2 for a deduction, and NesbatKarkard as 0 for Fixed;
    // 1234.5 shows as 1,235, and the zero side shows as empty text while its plain field still
    // reads 0.
    EXPECT_EQ(added.value("Type").toInt(), 1); // the stored codes
    EXPECT_EQ(added.value("NesbatKarkard").toInt(), 0);
    EXPECT_EQ(added.value("Ezafat_Shown").toString(), "1,235");
    EXPECT_EQ(added.value("Kosor_Shown").toString(), "");
    EXPECT_EQ(added.value("Kosor").toString(), "0");
    const QVariantMap kept = FieldsOf(data.details[1]);
    EXPECT_EQ(kept.value("Type").toInt(), 2);
    EXPECT_EQ(kept.value("Kosor_Shown").toString(), "2,000,000");
    EXPECT_EQ(kept.value("Ezafat_Shown").toString(), "");
    // No known proportion: the scaled amounts are NULL.
    const QVariantMap unknown = FieldsOf(data.details[2]);
    // An unknown mode keeps its stored code 5, and its scaled fields come out as null variants
    // rather than 0.
    EXPECT_EQ(unknown.value("NesbatKarkard").toInt(), 5);
    EXPECT_TRUE(unknown.value("Ezafat_").isNull());
    EXPECT_TRUE(unknown.value("Kosor_").isNull());

    // The columns the master and detail datasets are made of, in order.
    QStringList columns;
    // Only the first 17 master columns are checked, and in this order.
    for (const SlipColumn<SlipMaster>& c : SlipMasterColumns())
        columns << c.name;
    EXPECT_EQ(columns.mid(0, 17).join(' '),
        "PERSONELSID PERSONELSCODE PERSONELSFIRSTNAME PERSONELSLASTNAMES PERSONELSAX Karkard EzafeKar "
        "TatilKar KasreKar Mamoryat IsKarkard Ezafat Kosor Hoghogh Ezafat_ Kosor_ Hoghogh_");
}

} // namespace
} // namespace qelvan::payroll
