#pragma once

#include "calc/engine/model.h"
#include "calc/work_selection.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace qelvan::db {
class Database;
}

namespace qelvan::calc {

struct RunRequest {
    WorkSelection selection;
    bool rounding = false; // the rounding variant of punch loading
    bool summary = true; // afterwards, the leave and mission summary of the rows
    // Persons are loaded, computed and stored in chunks of about this many
    // person-days, so memory stays bounded whatever the period and staff.
    size_t personDaysPerChunk = 62'000;
};

struct RunReport {
    std::vector<TIOErrors> messages;
    int persons = 0;
    int64_t rows = 0;
    bool stopped = false; // stopped before the results were replaced: the old rows stay
    // Where the time went, in seconds: reading, building and computing the
    // models, and deleting, writing and committing the rows.
    double loadSeconds = 0;
    double computeSeconds = 0;
    double storeSeconds = 0;
};

// Progress of a run: percent 0..100 and a status line.
using RunProgress = std::function<void(int percent, const QString& status)>;

inline constexpr const char* kRunFinishedMessage = "عمليات به پايان رسيد";
inline constexpr const char* kSummaryStatus = "محاسبه مرخصي و ماموريت";
inline constexpr const char* kRunStoppedMessage = "عمليات محاسبه متوقف شد؛ نتايج قبلي دست نخورده ماند";

// Loads, pairs and computes the selection's employees over its period, then
// replaces their result rows of the period, with the leave and mission
// summary of those rows, in one transaction: a stop or a failure leaves the
// old rows and their summaries. Stops between steps (and between employees)
// when `stop` is set. Database failures throw UserError.
RunReport CalculatePersons(db::Database& db, const RunRequest& request, const std::atomic<bool>& stop,
    const RunProgress& progress = {});

} // namespace qelvan::calc
