/*
 * Tests the monthly leave-balance ledger and the joining of raw punches into presence spans.
 * LeaveBalances takes a BalanceInput and an end date and returns one BalanceMonth per month,
 * starting from the hiring month; each row carries that month's usage and the running balance.
 * MonthlyLeaveUsage gives one month's usage on its own. SpanBuilder receives punches in order
 * through add and pairs them into spans whose SumTime is in minutes.
 */
#include "calc/engine/hourly_spans.h"
#include "calc/engine/leave_balance.h"

#include <gtest/gtest.h>

namespace qelvan::calc {
namespace {

std::vector<int64_t> Balances(const BalanceInput& in, const char* to)
{
    std::vector<int64_t> v;
    // 480 is the number of leave minutes that count as one day: the usage test turns 480 minutes
    // of hourly leave into a day.
    for (const BalanceMonth& m : LeaveBalances(in, to, 480))
        v.push_back(m.balance);
    return v;
}

TEST(LeaveBalances, MonthlyAllowanceFromTheHiringMonth)
{
    BalanceInput in;
    in.HireDate = "1402/07/15";
    in.MaxMamoryat = 150;
    in.MaxYear = 3000;
    const auto months = LeaveBalances(in, "1403/02/10", 480);
    // Hiring in month 7 and ending in month 2 of the next year gives months 7 to 12 and then 1 to
    // 2. That is eight rows, each adding 150.
    ASSERT_EQ(months.size(), 8u);
    EXPECT_EQ(months.front().YearMonth, "1402/07");
    EXPECT_EQ(months.back().YearMonth, "1403/02");
    EXPECT_EQ(Balances(in, "1403/02/10"), (std::vector<int64_t>{150, 300, 450, 600, 750, 900, 1050, 1200}));

    in.MaxYear = 600; // what is carried into 1403 is capped
    // The cap acts on the year's last month only. Month 11 still holds 750, month 12 is cut from
    // 900 to 600, and the new year grows from there.
    EXPECT_EQ(Balances(in, "1403/02/10"), (std::vector<int64_t>{150, 300, 450, 600, 750, 600, 750, 900}));

    in.ModMamoryat = 1000;
    in.MaxYear = 100000;
    // ModMamoryat is added once, in the first month: 1000 + 150 = 1150.
    EXPECT_EQ(Balances(in, "1402/08/01"), (std::vector<int64_t>{1150, 1300}));
    EXPECT_TRUE(Balances(BalanceInput{}, "1402/08/01").empty()); // no hire date
}

TEST(LeaveBalances, UsageAndSettlementReduceTheBalance)
{
    BalanceInput in;
    in.HireDate = "1402/07/01";
    in.MaxMamoryat = 2000;
    in.MaxYear = 100000;
    // The daily leave covers days 29 and 30 of month 8, which has 30 days, and days 1 and 2 of
    // month 9. The 30 in the last field of the second record comes off its 02:30 span, leaving the
    // 2 hours that are counted.
    in.leaves = {{"1402/08/29", "1402/09/02", "", "", false, 0}, // two days in each month
        {"1402/09/10", "1402/09/10", "10:00", "12:30", true, 30}, // two hours after the break
        {"1402/09/11", "1402/09/11", "08:00", "16:00", true, 0}}; // a working day of hours
    in.closed["1402/09"] = 100;
    const auto months = LeaveBalances(in, "1402/09/30", 480);
    ASSERT_EQ(months.size(), 3u);
    EXPECT_EQ(months[1].usage.days, 2);
    EXPECT_EQ(months[2].usage.days, 3); // 2 whole days + 480 minutes of hours
    EXPECT_EQ(months[2].usage.hours, 2);
    EXPECT_EQ(months[2].usage.minutes, 0);
    EXPECT_EQ(months[0].balance, 2000);
    EXPECT_EQ(months[1].balance, 2000 + 2000 - 960);
    // The closed settlement of 100 is taken after usage: 3040 + 2000 − 1560 − 100 = 3380.
    EXPECT_EQ(months[2].balance, 3040 + 2000 - (3 * 480 + 120) - 100);
}

TEST(LeaveBalances, EsfandOfACommonYearEndsOnThe29th)
{
    const std::vector<EntitledLeave> leave{{"1402/12/28", "1403/01/02", "", "", false, 0}};
    // Days 28 and 29 fall in the old year and days 1 and 2 in the new one. If month 12 had a 30th
    // day, the first count would be 3.
    EXPECT_EQ(MonthlyLeaveUsage(leave, 1402, 12, 480).days, 2);
    EXPECT_EQ(MonthlyLeaveUsage(leave, 1403, 1, 480).days, 2);
}

TEST(HourlySpans, JoinPunchesTwoByTwoAcrossMidnight)
{
    struct Punch {
        const char* date;
        const char* time;
    };
    auto build = [](std::initializer_list<Punch> punches) {
        SpanBuilder b;
        for (const Punch& p : punches)
            b.add(p.date, p.time);
        std::vector<std::string> out;
        for (const PresenceSpan& s : b.spans())
            out.push_back(s.Datein + " " + MinutesToText(s.InTime) + " " + s.dateout + " "
                + MinutesToText(s.OutTime) + " " + std::to_string(s.SumTime));
        return out;
    };
    // The sums are in minutes. 22:00 to 06:00 the next day is 8 hours, 480. 13:00 to 08:30 the
    // next day is 11:00 + 08:30 = 19:30, 1170. 20:00 to 02:00 is 360. 08:00 to 16:05 is 485.
    EXPECT_EQ(build({{"1403/01/10", "22:00"}, {"1403/01/11", "06:00"}}),
        std::vector<std::string>{"1403/01/10 22:0 1403/01/11 6:0 480"});
    // The third punch of a day stays open until the next day's first.
    EXPECT_EQ(build({{"1403/01/10", "08:00"}, {"1403/01/10", "12:00"}, {"1403/01/10", "13:00"},
                  {"1403/01/11", "08:30"}}),
        (std::vector<std::string>{
            "1403/01/10 8:0 1403/01/10 12:0 240", "1403/01/10 13:0 1403/01/11 8:30 1170"}));
    // An exit at 00:00 leaves the span open: the next punch closes it again.
    EXPECT_EQ(build({{"1403/01/10", "20:00"}, {"1403/01/11", "00:00"}, {"1403/01/11", "02:00"}}),
        std::vector<std::string>{"1403/01/10 20:0 1403/01/11 2:0 360"});
    // A repeated punch counts once.
    EXPECT_EQ(build({{"1403/01/10", "08:00"}, {"1403/01/10", "08:00"}, {"1403/01/10", "16:05"}}),
        std::vector<std::string>{"1403/01/10 8:0 1403/01/10 16:5 485"});
    EXPECT_EQ(MinutesToText(485), "8:5");
}

} // namespace
} // namespace qelvan::calc
