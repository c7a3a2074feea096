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
#include "db/work_lock.h"

#include <algorithm>
#include <cmath>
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
void collect(std::vector<MessageList>& lists, std::vector<TIOErrors>& into)
{
    for (MessageList& l : lists) {
        for (const TIOErrors& m : l.items())
            into.push_back(m);
        l.clear();
    }
}

void report(const RunProgress& progress, int percent, const QString& status)
{
    if (progress)
        progress(percent, status);
}

} // namespace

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

    // 1. Load.
    report(progress, 0, "خواندن اطلاعات کارمندان");
    LoadedPeriod loaded = LoadPeriod(db, period, s.persons, &stop);
    std::vector<TPersonRec> persons(loaded.persons.size());
    std::vector<MessageList> messages(loaded.persons.size());
    parallelFor(persons.size(), [&](size_t i) {
        if (!stop.load(std::memory_order_relaxed))
            persons[i] = BuildPerson(loaded.persons[i], period, messages[i]);
    });
    loaded.persons.clear();
    collect(messages, result.messages);
    result.persons = static_cast<int>(persons.size());
    if (stop) {
        result.stopped = true;
        return result;
    }
    report(progress, 20, "تنظيم ورود و خروج کارمندان");

    // 2. Pair.
    parallelFor(persons.size(), [&](size_t i) { PairPunches(persons[i], messages[i]); });
    collect(messages, result.messages);
    if (stop) {
        result.stopped = true;
        return result;
    }
    report(progress, 40, "محاسبه کارکرد کارمندان");

    // 3. Compute.
    parallelFor(persons.size(), [&](size_t i) {
        ComputeDays(persons[i], BandsOfShift(loaded.bands, persons[i].Shift.ShiftNo), messages[i], &stop);
    });
    collect(messages, result.messages);
    if (stop) {
        result.stopped = true;
        return result;
    }

    // 4 and 5. Replace the rows of the period and their leave summary, all or
    // nothing: a stop or a failure at any point keeps the previous rows.
    report(progress, 60, "حذف اطلاعات قبل کارمندان ");
    {
        db::Transaction tx(db);
        // Two runs must not replace the same rows at once (each would delete
        // before the other's insert and both rows would stay): they take turns.
        db::TakeWorkLock(db, db::WorkLock::Calculation);
        DeleteResults(db, period.first, period.last, s.persons);
        report(progress, 80, "ذخيره کارکرد کارمندان");
        db::BatchInsert insert(db, "IOFILEREPORT", ResultColumns());
        for (size_t i = 0; i < persons.size(); ++i) {
            if (stop) {
                result.stopped = true;
                return result; // the transaction rolls back
            }
            for (const TIODates& day : persons[i].Days)
                insert.add(ResultValues(db, MakeResultRow(persons[i], day)));
            if (i % 64 == 0)
                report(progress, 80 + static_cast<int>(20 * i / persons.size()),
                    "ذخيره کارکرد کارمند " + QString::fromStdString(persons[i].Code));
        }
        insert.flush();
        result.rows = insert.written();
        if (request.summary) {
            report(progress, 95, kSummaryStatus);
            if (!CalMorkhasiMamooriat(db, s.days, s.scope, &stop)) {
                result.stopped = true;
                return result; // the transaction rolls back
            }
        }
        if (stop) {
            result.stopped = true;
            return result;
        }
        tx.commit();
    }
    report(progress, 100, kRunFinishedMessage);
    return result;
}

} // namespace qelvan::calc
