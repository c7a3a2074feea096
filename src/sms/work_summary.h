#pragma once

#include "calc/work_selection.h"
#include "reports/report_data.h"
#include "sms/sms_config.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

namespace qelvan::db {
class Database;
}

namespace qelvan::sms {

// The message of one person: the header lines, the chosen totals and the
// footer lines, in that order, each ended by a carriage return alone.
QString ComposeWorkSummary(const SmsConfig& config, const reports::PersonTotals& totals);

// Sends one message; throws UserError with the reason when it was not taken.
using SmsTransport = std::function<void(const QString& number, const QString& message)>;

struct SmsFailure {
    int personId = 0;
    QString name;
    QString reason;
};

struct SmsOutcome {
    bool switchedOff = false; // SMSEnable is off: nothing was sent
    bool stopped = false;
    int sent = 0;
    int skipped = 0; // not active, or no mobile number
    int failed = 0;
    std::vector<SmsFailure> failures;

    // "ارسال شد: 3، رد شد: 1، ناموفق: 1" and a line per failure.
    QString summaryText() const;
};

inline constexpr const char* kSmsSwitchedOff = "ارسال پيامک در تنظيمات پيامک غيرفعال است";
inline constexpr const char* kSmsStopped = "ارسال پيامک متوقف شد";

using SmsProgress = std::function<void(int percent, const QString& status)>;

// Every person of the selection with result rows gets the summary of the
// selected days, when active and with a mobile number. A failure for one
// person is recorded and the others are still sent.
SmsOutcome SendWorkSummaries(db::Database& db, const calc::WorkSelection& selection, const SmsTransport& send,
    const std::atomic<bool>& stop, const SmsProgress& progress = {});

} // namespace qelvan::sms
