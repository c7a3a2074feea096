// Person-days per second of the attendance engine on a synthetic month of
// 10,000 employees: four punches a day, day, night and hours-based shifts,
// some leave and missions. Measured on one thread and on two.

#include "calc/engine/compute.h"
#include "calc/engine/model_building.h"
#include "calc/engine/pairing.h"
#include "calc/engine/result_row.h"
#include "calendar/jalali_day_number.h"

#include <benchmark/benchmark.h>

#include <random>
#include <thread>

namespace {

using namespace qelvan;
using namespace qelvan::calc;

// With kDays, this sets the size of one benchmark pass: 10,000 synthetic persons over a 31-day
// period, all built once and then only read.
constexpr int kPersons = 10'000;
constexpr int kDays = 31;

// Scales a minute count to Millis through kMinute and formats it with TimeText. The punch lambda
// wraps its argument into 0..1439 before calling this.
std::string hhmm(int minutes)
{
    return TimeText(static_cast<Millis>(minutes) * kMinute);
}

struct Synthetic {
    Period period;
    std::vector<PersonInput> inputs;
    std::vector<Band> bands;
};

// The function-local static is built on the first call, and C++ makes that initialisation
// thread-safe. Both benchmarks call this before their timed loops, so building the data is never
// measured, and the worker threads later only read it.
const Synthetic& synthetic()
{
    static const Synthetic data = [] {
        Synthetic s;
        s.period.first = JalaliToDayNumber("1403/07/01");
        // The period is inclusive, so first + 30 gives 31 day numbers. today is set to the last
        // day, so the whole month counts as past.
        s.period.last = s.period.first + kDays - 1;
        s.period.firstText = "1403/07/01";
        s.period.today = s.period.last;
        // There are two bands for shift 1 and one for shift 2. BandsOfShift later picks a person's
        // bands by shift number, so hours-based shift 3 finds none here.
        s.bands = {{1, 5, 0, HoursMinutes(3, 0), 1.4, 0, false},
            {1, 6, HoursMinutes(7, 0), HoursMinutes(2, 0), 1.0, 0, false},
            {2, 1, 0, HoursMinutes(4, 0), 1.2, 0, true}};
        // The fixed seed yields the same punches on every run, so figures from different runs can
        // be compared.
        std::mt19937 rng(42);
        for (int i = 0; i < kPersons; ++i) {
            PersonInput in;
            in.person = {i + 1, std::to_string(10'000'000 + i), "Name", "Family", "1400/01/01", "", true};
            // For example, i = 17 gives kind 7: shift number 2, a loop (night) shift with no
            // break. i = 19 gives kind 9: shift 3, hours-based, with an 08:00 work day.
            const int kind = i % 10; // 0..6 day shift, 7..8 night shift, 9 hours-based
            ShiftRow sh;
            sh.ShiftNo = kind < 7 ? 1 : kind < 9 ? 2 : 3;
            sh.CalendarId = 1;
            sh.IsDayShift = kind < 7;
            sh.IsLoopShift = kind == 7 || kind == 8;
            sh.IsHourShift = kind == 9;
            sh.HasWorkDay = kind == 9;
            sh.WorkDay = "08:00";
            sh.BreakFrom = kind < 7 ? "12:00" : "";
            sh.BreakTo = kind < 7 ? "12:30" : "";
            sh.MaxOvertime1 = sh.MaxOvertime2 = sh.MaxOvertime3 = "04:00";
            sh.MaxLate = "00:10";
            sh.MaxLateMonth = 60;
            sh.MaxSoonMonth = -1;
            sh.ForgetTime = 1;
            in.shift = sh;
            // Only shifts 1 and 2 get per-day detail rows. The hours-based shift 3 has none.
            if (sh.ShiftNo == 1)
                in.shiftDetail = {{1, "08:00", "12:00", "13:00", "16:00"}, {2, "08:00", "13:00", "", ""}};
            else if (sh.ShiftNo == 2)
                in.shiftDetail = {{1, "20:00", "04:00", "", ""}, {2, "20:00", "04:00", "", ""}};
            for (int d = 0; d < kDays; ++d) {
                const int32_t day = s.period.first + d;
                const int weekday = JalaliWeekday(day);
                // Weekday 6 maps to 3 and is marked as a holiday, weekday 5 maps to 2, and the
                // rest map to 1. Weekday-6 days get no punches at all.
                in.calendar[day] = {weekday == 6 ? 3 : weekday == 5 ? 2 : 1, weekday == 6};
                if (weekday == 6)
                    continue;
                const std::string date = DayNumberToJalali(day);
                // rng() % 40 is 0..39, so jitter is -15..+24 minutes. The same jitter moves both
                // the arrival and the departure of that day.
                const int jitter = static_cast<int>(rng() % 40) - 15;
                auto punch = [&](int minutes) {
                    PunchRow r;
                    r.IOSDATE = date;
                    r.IOMDATE = DayNumberToDateTime(day);
                    // Wraps any minute count into 0..1439, e.g. -10 becomes ((-10 % 1440) + 1440)
                    // % 1440 = 1430. With the jitter range used here, every value already falls
                    // inside one day.
                    r.IOTIME = hhmm(((minutes % 1440) + 1440) % 1440);
                    // The Id is the punch's index within this person's list, so Ids run 0, 1, 2 …
                    // per person.
                    r.Id = static_cast<int64_t>(in.punches.size());
                    in.punches.push_back(r);
                };
                // Night shifts put the 03:40–04:19 punch before the 19:40–20:19 punch on the same
                // date. Pairing has to join an evening punch with the next morning's.
                if (sh.ShiftNo == 2) {
                    punch(3 * 60 + 55 + jitter);
                    punch(19 * 60 + 55 + jitter);
                } else {
                    punch(8 * 60 + jitter);
                    // Lunch out falls at 12:00–12:04 and back at 12:50–13:09, drawn independently
                    // of the day's jitter.
                    punch(12 * 60 + static_cast<int>(rng() % 5));
                    punch(12 * 60 + 50 + static_cast<int>(rng() % 20));
                    punch(16 * 60 + jitter);
                }
            }
            // Every 7th person gets a two-hour leave, 10:00–12:00, on day 10 + i % 5 of the month.
            // For example, i = 14 gets day 14.
            if (i % 7 == 0) {
                const std::string from = DayNumberToJalali(s.period.first + 10 + i % 5);
                in.leaves.push_back({from, from, "10:00", "12:00", "1", "استحقاقي", false, "08:00"});
            }
            // Every 11th person gets a leave spanning days 3 to 5. i = 0 and i = 77 get both
            // leaves.
            if (i % 11 == 0) {
                const std::string from = DayNumberToJalali(s.period.first + 3);
                const std::string to = DayNumberToJalali(s.period.first + 5);
                in.leaves.push_back({from, to, "", "", "2", "استعلاجي", false, "08:00"});
            }
            // The balance is 26 × 8 × 60 = 12,480 minutes.
            in.balances[0].kind = LeaveKindRow{1, 1, 26 * 8 * 60, false, "08:00"};
            s.inputs.push_back(std::move(in));
        }
        return s;
    }();
    return data;
}

// Build, pair, compute and make the rows of persons [begin, end).
int64_t runRange(const Synthetic& s, size_t begin, size_t end)
{
    // Each person uses a fresh MessageList and a TPersonRec of its own, so concurrent ranges share
    // only the read-only Synthetic. The count is one per entry of p.Days after computing.
    int64_t rows = 0;
    for (size_t i = begin; i < end; ++i) {
        MessageList messages;
        TPersonRec p = BuildPerson(s.inputs[i], s.period, messages);
        PairPunches(p, messages);
        ComputeDays(p, BandsOfShift(s.bands, p.Shift.ShiftNo), messages);
        for (const TIODates& d : p.Days) {
            // DoNotOptimize keeps the built row from being discarded as unused, so its
            // construction stays in the measurement.
            benchmark::DoNotOptimize(MakeResultRow(p, d));
            ++rows;
        }
    }
    return rows;
}

void BM_EngineMonth(benchmark::State& state)
{
    const Synthetic& s = synthetic();
    // The argument is the worker count, 1 or 2 (see the registration below).
    const int threads = static_cast<int>(state.range(0));
    int64_t personDays = 0;
    for (auto _ : state) {
        std::vector<std::thread> workers;
        std::vector<int64_t> counts(static_cast<size_t>(threads));
        // Integer division gives each worker an equal share, and the last worker also takes the
        // remainder. For example, 10,000 persons on 3 threads gives 3,333, 3,333 and 3,334.
        const size_t share = s.inputs.size() / static_cast<size_t>(threads);
        for (int t = 0; t < threads; ++t) {
            const size_t begin = share * static_cast<size_t>(t);
            const size_t end = t + 1 == threads ? s.inputs.size() : begin + share;
            workers.emplace_back(
                [&, t, begin, end] { counts[static_cast<size_t>(t)] = runRange(s, begin, end); });
        }
        // All workers must finish before their counts are read.
        for (auto& w : workers)
            w.join();
        for (int64_t c : counts)
            personDays += c;
    }
    // kIsRate divides the accumulated person-days over all iterations by the measured time, giving
    // person-days per second.
    state.counters["person_days_per_s"]
        = benchmark::Counter(static_cast<double>(personDays), benchmark::Counter::kIsRate);
}
// UseRealTime makes the rate use wall time. The main thread only waits, so its CPU time would not
// show what the two workers gain.
BENCHMARK(BM_EngineMonth)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// Pairing and computing alone, on models already built.
void BM_PairAndCompute(benchmark::State& state)
{
    const Synthetic& s = synthetic();
    // Models are built once, outside timing, with one shared MessageList whose contents are never
    // read.
    std::vector<TPersonRec> built;
    MessageList messages;
    for (const auto& in : s.inputs)
        built.push_back(BuildPerson(in, s.period, messages));
    int64_t personDays = 0;
    for (auto _ : state) {
        // PairPunches and ComputeDays change the models in place, so every iteration works on a
        // fresh copy, and the copying is kept out of the timing.
        state.PauseTiming();
        std::vector<TPersonRec> persons = built;
        state.ResumeTiming();
        for (TPersonRec& p : persons) {
            MessageList m;
            PairPunches(p, m);
            ComputeDays(p, BandsOfShift(s.bands, p.Shift.ShiftNo), m);
            personDays += static_cast<int64_t>(p.Days.size());
        }
    }
    state.counters["person_days_per_s"]
        = benchmark::Counter(static_cast<double>(personDays), benchmark::Counter::kIsRate);
}
// This runs on one thread with the default CPU-time measurement.
BENCHMARK(BM_PairAndCompute)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
