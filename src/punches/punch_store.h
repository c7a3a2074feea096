#pragma once

#include "punches/log_reader.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace qelvan::db {
class Database;
}

namespace qelvan::punches {

// Progress of a long loop: items done of total.
using LoopProgress = std::function<void(int64_t done, int64_t total)>;

struct PassResult {
    int persons = 0;
    int leaves = 0; // hourly leave records added
    int missions = 0; // hourly mission records added
    int unmarked = 0; // marked punches made ordinary once their record exists
    bool stopped = false; // then nothing of the pass was kept
};

struct StoreRequest {
    std::vector<LogPunch> rows; // as loaded, in file order
    QString from; // the date range as typed; when both are complete the
    QString to; // rows are filtered and the leave-and-mission pass runs
    QString duplicateWindow = "00:01";
};

struct StoreResult {
    int visited = 0;
    int stored = 0;
    int duplicates = 0;
    int failed = 0;
    QStringList failures; // why, for the first few
    bool stopped = false; // then nothing of the import was kept, and stored is 0
    bool passRan = false;
    PassResult pass;
};

inline constexpr const char* kStoredMessage = "اطلاعات ثبت گرديد";
inline constexpr const char* kStoppedMessage = "ثبت ترددها متوقف شد؛ هيچ ترددي از اين فايل ثبت نشد";

// A date box's text that holds a date (neither empty nor the empty mask).
bool CompleteDate(const QString& text);

// Stores the punches that are not within the duplicate window of a stored
// one (or of one stored earlier in the same run); a punch at 00:00 is stored
// as 23:59 of the day before; then, with a complete date range, runs the
// leave-and-mission pass. All in one transaction under the PunchImport work
// lock, so imports never overlap: a punch that cannot be written is counted
// with its reason and the others are kept, but a stop, or a failure of the
// pass, keeps nothing of the import. Throws UserError(db::kWorkInProgress)
// when another import holds the lock too long.
StoreResult StorePunches(db::Database& db, const StoreRequest& request, const std::atomic<bool>& stop,
    const LoopProgress& progress = {}, const LoopProgress& passProgress = {});

// Turns the punches of the date range marked as leave or mission into hourly
// leave and mission records of the active employees. One transaction under
// the PunchImport work lock, joining the caller's; a stop keeps nothing.
PassResult RunLeaveMissionPass(db::Database& db, const QString& from, const QString& to,
    const std::atomic<bool>& stop, const LoopProgress& progress = {});

} // namespace qelvan::punches
