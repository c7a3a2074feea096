// Jalali conversions per second: the day-number calendar, the text calendar
// and ICU's Persian calendar object, over the same days.

#include "calendar/dz_jalali_calender.h"
#include "calendar/jalali_day_number.h"
#include "support/icu_persian.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace qelvan;

// Counted in the days that DateTimeToJalali and the ICU calendar take; each day-number call adds
// kDateTimeZeroDayNumber to move it onto that calendar's own count.
constexpr int64_t kFirst = 36525; // 1999-12-31
constexpr int64_t kDays = 18'262; // fifty years

void BM_DayNumber_FromGregorianDays(benchmark::State& state)
{
    // The index wraps to 0 after kDays - 1 (18261), so every benchmark keeps cycling over the same
    // span of days, however many iterations run.
    int64_t d = 0;
    for (auto _ : state) {
        const JalaliDate j = DecodeJalaliDay(kFirst + d + kDateTimeZeroDayNumber);
        benchmark::DoNotOptimize(j);
        d = d + 1 == kDays ? 0 : d + 1;
    }
    // Reporting iterations as items makes the output a rate of conversions per second, one
    // conversion per iteration.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DayNumber_FromGregorianDays);

void BM_DayNumber_ToGregorianDays(benchmark::State& state)
{
    // Inputs are decoded before the timed loop, so only the encoding is measured.
    std::vector<JalaliDate> dates;
    for (int64_t d = 0; d < kDays; ++d)
        dates.push_back(DecodeJalaliDay(kFirst + d + kDateTimeZeroDayNumber));
    size_t i = 0;
    for (auto _ : state) {
        // EncodeJalaliDay fills n through its last argument; its return value is not read here.
        int32_t n = 0;
        EncodeJalaliDay(dates[i].year, dates[i].month, dates[i].day, n);
        benchmark::DoNotOptimize(n);
        i = i + 1 == dates.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DayNumber_ToGregorianDays);

// The text calendar works on texts, as its callers do.
void BM_Dz_JalaliTextToGregorianText(benchmark::State& state)
{
    // The texts are built untimed, so the loop measures only the text calendar's parsing and
    // conversion.
    std::vector<std::string> texts;
    for (int64_t d = 0; d < kDays; ++d)
        texts.push_back(DayNumberToJalali(kFirst + d + kDateTimeZeroDayNumber));
    TDzJalaliCalender dz;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dz.JalaliToGregorianText(texts[i]));
        i = i + 1 == texts.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dz_JalaliTextToGregorianText);

void BM_Dz_GregorianTextToJalaliText(benchmark::State& state)
{
    TDzJalaliCalender dz;
    std::vector<std::string> texts;
    // Jalali texts are made first and then turned into Gregorian texts by the text calendar
    // itself, so the timed loop gets input in exactly the format that calendar writes.
    for (int64_t d = 0; d < kDays; ++d)
        texts.push_back(dz.DateTimeToJalali(static_cast<double>(kFirst + d)));
    for (auto& t : texts)
        t = dz.JalaliToGregorianText(t);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dz.GregorianTextToJalali(texts[i]));
        i = i + 1 == texts.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dz_GregorianTextToJalaliText);

void BM_Icu_FromGregorianDays(benchmark::State& state)
{
    // One ICU calendar object serves every iteration, so its construction is outside the timing.
    qelvan::testing::IcuPersianCalendar icu;
    int64_t d = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(icu.fromDays(kFirst + d));
        d = d + 1 == kDays ? 0 : d + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Icu_FromGregorianDays);

void BM_Icu_ToGregorianDays(benchmark::State& state)
{
    qelvan::testing::IcuPersianCalendar icu;
    std::vector<JalaliDate> dates;
    for (int64_t d = 0; d < kDays; ++d)
        dates.push_back(DecodeJalaliDay(kFirst + d + kDateTimeZeroDayNumber));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(icu.toDays(dates[i].year, dates[i].month, dates[i].day));
        i = i + 1 == dates.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Icu_ToGregorianDays);

// ICU doing the text calendar's whole job: read the Jalali text, convert,
// write the Gregorian text.
void BM_Icu_JalaliTextToGregorianText(benchmark::State& state)
{
    qelvan::testing::IcuPersianCalendar icu;
    std::vector<std::string> texts;
    for (int64_t d = 0; d < kDays; ++d)
        texts.push_back(DayNumberToJalali(kFirst + d + kDateTimeZeroDayNumber));
    size_t i = 0;
    for (auto _ : state) {
        const std::string& t = texts[i];
        // The fixed offsets assume a four-digit year at 0, the month at 5 and the day at 8;
        // std::stoi throws if a field holds no digits.
        const int y = std::stoi(t.substr(0, 4));
        const int m = std::stoi(t.substr(5, 2));
        const int d = std::stoi(t.substr(8, 2));
        const GregorianDate g = GregorianFromDays(icu.toDays(y, m, d));
        char out[16];
        // Day, month, four-digit year: at most 10 characters plus the terminator, well inside the
        // 16-byte buffer.
        std::snprintf(out, sizeof out, "%02d/%02d/%04d", g.day, g.month, g.year);
        benchmark::DoNotOptimize(std::string(out));
        i = i + 1 == texts.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Icu_JalaliTextToGregorianText);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
