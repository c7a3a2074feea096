#pragma once

#include "calc/work_selection.h"
#include "punches/punch.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <string_view>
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
    std::vector<Punch> punches; // as loaded, in file order
    // With a range only the punches of its days are stored, and the
    // leave-and-mission pass runs over it.
    std::optional<calc::DayRange> range;
    int duplicateWindow = 1; // minutes, [0, 23:59]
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

inline constexpr const char* kWrongDuplicateWindowMessage
    = "محدوده زمان تکراري بايد به شکل HH:MM باشد، مانند 00:01";

// The duplicate window as typed, HH:MM (two digits each, at most 23:59), in
// minutes; empty for anything else.
std::optional<int> ReadDuplicateWindow(std::string_view text);

// Stores the punches that are not within the duplicate window of a stored
// one (or of one stored earlier in the same run); a punch at 00:00 is stored
// as 23:59 of the day before (the range is checked before that move); then,
// with a range, runs the leave-and-mission pass. All in one transaction under the PunchImport work
// lock, so imports never overlap: a punch that cannot be written is counted
// with its reason and the others are kept, but a stop, or a failure of the
// pass, keeps nothing of the import. Throws UserError(db::kWorkInProgress)
// when another import holds the lock too long.
StoreResult StorePunches(db::Database& db, const StoreRequest& request, const std::atomic<bool>& stop,
    const LoopProgress& progress = {}, const LoopProgress& passProgress = {});

// Turns the punches of the date range marked as leave or mission into hourly
// leave and mission records of the active employees. One transaction under
// the PunchImport work lock, joining the caller's; a stop keeps nothing.
PassResult RunLeaveMissionPass(db::Database& db, const calc::DayRange& range, const std::atomic<bool>& stop,
    const LoopProgress& progress = {});

} // namespace qelvan::punches
