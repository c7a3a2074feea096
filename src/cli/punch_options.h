#pragma once

#include "calc/work_selection.h"
#include "cli/command.h"
#include "punches/punch_store.h"

#include <QJsonObject>

#include <optional>
#include <vector>

namespace qelvan::cli {

class TerminalProgress;

// --from, --to and --dup-window, read alike by every command that stores
// punches.
struct PunchStoreOptions {
    std::optional<calc::DayRange> range; // read as every command reads a period
    int duplicateWindow = 1; // minutes

    punches::StoreRequest request(std::vector<punches::Punch> punches) const;
};

// Throws UsageError for a duplicate window that is not HH:MM, UserError for
// a wrong period.
PunchStoreOptions ReadPunchStoreOptions(const Arguments& args);

// A store loop's progress on the bar, with its caption.
punches::LoopProgress BarProgress(TerminalProgress& bar, const QString& caption);

// What a command tells of a store besides the store's own counts.
struct StoreReport {
    int read = 0; // punches read from the file or the terminal
    std::optional<int> refusedLines; // lines of a file the reader refused
    QJsonObject json; // fields of this command's --json only
};

// The counts, the first failures and the leave-and-mission pass on standard
// output, as text or --json.
void PrintStoreResult(Context& ctx, const StoreReport& report, const punches::StoreResult& result);

} // namespace qelvan::cli
