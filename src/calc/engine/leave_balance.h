#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qelvan::calc {

// An entitled-leave record as the balances read it.
struct EntitledLeave {
    std::string FromDate, ToDate; // Jalali texts
    std::string FromH, ToH; // HH:MM
    bool IsHour = false;
    int Kasr = 0; // minutes of an hourly leave inside the meal break
};

struct MonthUsage {
    int days = 0;
    int hours = 0;
    int minutes = 0;
};

// Entitled leave taken in a Jalali month: the days of whole-day records that
// fall in the month, and the minutes of its hourly records (each less its
// break minutes), split into days of `minutesPerDay`, hours and minutes.
MonthUsage MonthlyLeaveUsage(
    const std::vector<EntitledLeave>& records, int year, int month, int minutesPerDay);

struct BalanceInput {
    std::string HireDate; // Jalali text
    int MaxMamoryat = 0; // monthly allowance, minutes
    int ModMamoryat = 0; // balance brought in at hiring
    int MaxYear = 0; // most minutes carried into a new year
    std::vector<EntitledLeave> leaves;
    std::map<std::string, int> closed; // settled minutes by "YYYY/MM"
};

struct BalanceMonth {
    std::string YearMonth;
    MonthUsage usage;
    int64_t balance = 0;
};

// The month-by-month balances from the hiring month to the to-date's month;
// empty when the hire date is missing. Throws std::invalid_argument on a hire
// or to-date that cannot be read.
std::vector<BalanceMonth> LeaveBalances(
    const BalanceInput& input, const std::string& toDate, int minutesPerDay);

} // namespace qelvan::calc
