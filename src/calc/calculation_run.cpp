#include "calc/calculation_run.h"

#include "calc/engine/compute.h"
#include "calc/engine/model_building.h"
#include "calc/engine/pairing.h"
#include "calc/engine/result_row.h"
#include "calc/leave_summary.h"
#include "calc/loader.h"
#include "calc/result_store.h"
#include "calendar/jalali_day_number.h"
#include "db/batch_insert.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/work_lock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <optional>
#include <thread>

namespace qelvan::calc {

namespace {

// Runs work(i) for i in [0, n) on a few threads; persons are independent.
template <typename Work> void parallelFor(size_t n, Work&& work)
{
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    if (n < 64 || threads == 1) {
        for (size_t i = 0; i < n; ++i)
            work(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i = next++; i < n; i = next++)
                work(i);
        });
    for (auto& th : pool)
        th.join();
}

// Messages of one phase, kept per person and joined in person order.
void collect(std::vector<MessageList>& lists, RunMessages& into)
{
    for (MessageList& l : lists) {
        for (const TIOErrors& m : l.items())
            into.add(m);
        l.clear();
    }
}

// A chunk's punches are read by listing its cards.
constexpr size_t kMaxPersonsPerChunk = 2000;
constexpr double kMsPerDay = 86'400'000.0;

void report(const RunProgress& progress, int percent, const QString& status)
{
    if (progress)
        progress(percent, status);
}

} // namespace

void RunMessages::add(const TIOErrors& m)
{
    // A person's messages come together: only the last person is looked at.
    if (persons_.empty() || persons_.back().id != m.PersonId || persons_.back().code != m.PersonCode
        || persons_.back().name != m.PersonName)
        persons_.push_back({m.PersonId, m.PersonCode, m.PersonName});
    auto found = textIndex_.find(m.Text);
    if (found == textIndex_.end()) {
        texts_.push_back(m.Text);
        found = textIndex_.emplace(texts_.back(), static_cast<uint32_t>(texts_.size() - 1)).first;
    }
    entries_.push_back({static_cast<uint32_t>(persons_.size() - 1), m.Day, found->second});
}

void RunMessages::append(const RunMessages& other)
{
    for (size_t i = 0; i < other.size(); ++i)
        add(other[i]);
}

TIOErrors RunMessages::operator[](size_t i) const
{
    const Entry& e = entries_[i];
    const Person& p = persons_[e.person];
    return {p.id, p.code, p.name, e.day, texts_[e.text]};
}

RunReport CalculatePersons(
    db::Database& db, const RunRequest& request, const std::atomic<bool>& stop, const RunProgress& progress)
{
    const WorkSelection& s = request.selection;
    RunReport result;
    Period period;
    period.first = s.days.first;
    period.last = s.days.last;
    period.firstText = s.days.firstText().toStdString();
    period.rounding = request.rounding;
    period.today = static_cast<int32_t>(std::floor(TodayDayNumber()));

    // The employees; then, in chunks of a bounded number of person-days,
    // load, build, pair, compute and store, all in one transaction: a stop
    // or a failure at any point keeps the previous rows and their summary.
    using Clock = std::chrono::steady_clock;
    Clock::time_point mark = Clock::now();
    // Adds the time since the last mark to one of the report's figures.
    auto lap = [&mark](double& into) {
        const Clock::time_point now = Clock::now();
        into += std::chrono::duration<double>(now - mark).count();
        mark = now;
    };
    report(progress, 0, "خواندن اطلاعات کارمندان");
    std::vector<PersonRow> employees = LoadEmployees(db, period, s.persons);
    result.persons = static_cast<int>(employees.size());
    if (stop) {
        result.stopped = true;
        return result;
    }
    const size_t days = static_cast<size_t>(std::max(1, period.last - period.first + 1));
    const size_t chunk = std::clamp<size_t>(request.personDaysPerChunk / days, 1, kMaxPersonsPerChunk);

    // Messages of each phase, joined in phase and then person order.
    RunMessages built, paired, computed;
    db::Transaction tx(db);
    // Two runs must not replace the same rows at once (each would delete
    // before the other's insert and both rows would stay): they take turns.
    db::TakeWorkLock(db, db::WorkLock::Calculation);
    report(progress, 5, "حذف اطلاعات قبل کارمندان ");
    DeleteResults(db, period.first, period.last, s.persons);

    // The leave and mission summary goes into the rows as they are written.
    // A group's summary also covers former members' rows, which this run
    // does not write: there the summary's own pass runs after.
    std::optional<DaySummaries> summaries;
    const bool summaryPass = request.summary && s.scope.kind == PersonScope::Kind::Group;
    if (request.summary && !summaryPass)
        summaries.emplace(db, s.days, s.scope);
    db::BatchInsert insert(
        db, "IOFILEREPORT", summaries ? ResultColumns() + DaySummaries::columns() : ResultColumns());
    // The server stores a chunk's rows while the next are made; the rows go
    // out before the next chunk is read, which needs the connection. In the
    // server's binary form it need not parse the dozens of date-times a row has.
    insert.streamBinaryUntilFlush();
    db::RowWriter& rows = insert.rows();
    lap(result.storeSeconds);

    for (size_t begin = 0; begin < employees.size(); begin += chunk) {
        const size_t end = std::min(employees.size(), begin + chunk);
        auto percent = [&](int phase) {
            // Each chunk spans 10..90 in proportion; its phases split it.
            return 10 + static_cast<int>((80 * (begin * 4 + (end - begin) * phase)) / (employees.size() * 4));
        };
        report(progress, percent(0), "خواندن اطلاعات کارمندان");
        if (begin > 0) {
            insert.flush();
            lap(result.storeSeconds);
        }
        LoadedPeriod loaded = LoadPersons(db, period, s.persons,
            std::vector<PersonRow>(
                std::make_move_iterator(employees.begin() + static_cast<std::ptrdiff_t>(begin)),
                std::make_move_iterator(employees.begin() + static_cast<std::ptrdiff_t>(end))),
            &stop);
        lap(result.loadSeconds);
        std::vector<TPersonRec> persons(loaded.persons.size());
        std::vector<MessageList> messages(loaded.persons.size());
        parallelFor(persons.size(), [&](size_t i) {
            if (!stop.load(std::memory_order_relaxed))
                persons[i] = BuildPerson(loaded.persons[i], period, messages[i]);
        });
        loaded.persons.clear();
        loaded.persons.shrink_to_fit();
        collect(messages, built);
        if (stop) {
            result.stopped = true;
            return result; // the transaction rolls back
        }
        report(progress, percent(1), "تنظيم ورود و خروج کارمندان");

        parallelFor(persons.size(), [&](size_t i) { PairPunches(persons[i], messages[i]); });
        collect(messages, paired);
        if (stop) {
            result.stopped = true;
            return result;
        }
        report(progress, percent(2), "محاسبه کارکرد کارمندان");

        parallelFor(persons.size(), [&](size_t i) {
            ComputeDays(persons[i], BandsOfShift(loaded.bands, persons[i].Shift.ShiftNo), messages[i], &stop);
        });
        collect(messages, computed);
        if (stop) {
            result.stopped = true;
            return result;
        }
        report(progress, percent(3), "ذخيره کارکرد کارمندان");
        lap(result.computeSeconds);

        for (size_t i = 0; i < persons.size(); ++i) {
            if (stop) {
                result.stopped = true;
                return result;
            }
            for (const TIODates& day : persons[i].Days) {
                const ResultRow row = MakeResultRow(persons[i], day);
                WriteResultValues(rows, row);
                if (summaries)
                    summaries->write(rows, row.PersonID, DayNumberToDateTime(row.Day),
                        static_cast<double>(row.MorEstehgagi) / kMsPerDay, row.IsHourMorkhasi,
                        static_cast<double>(row.Mamoryat) / kMsPerDay, row.IsHourMamoriat);
                rows.endRow();
            }
            if (i % 64 == 0)
                report(
                    progress, percent(3), "ذخيره کارکرد کارمند " + QString::fromStdString(persons[i].Code));
        }
        persons = {};
        lap(result.storeSeconds);
    }
    insert.flush();
    result.rows = insert.written();
    result.messages = std::move(built);
    result.messages.append(paired);
    result.messages.append(computed);
    if (request.summary) {
        report(progress, 95, kSummaryStatus);
        if (summaryPass && !CalMorkhasiMamooriat(db, s.days, s.scope, &stop)) {
            result.stopped = true;
            return result; // the transaction rolls back
        }
    }
    if (stop) {
        result.stopped = true;
        return result;
    }
    tx.commit();
    lap(result.storeSeconds);
    report(progress, 100, kRunFinishedMessage);
    return result;
}

} // namespace qelvan::calc
