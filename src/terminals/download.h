#pragma once

#include "punches/log_reader.h"
#include "punches/punch_store.h"
#include "terminals/driver.h"

#include <QString>

#include <atomic>
#include <string>
#include <vector>

namespace qelvan::db {
class Database;
}

namespace qelvan::terminals {

// A terminal's punch as the punch list holds it: the card padded to eight
// characters, the Gregorian date as a Jalali day, the time with its seconds.
punches::Punch ToPunch(const DriverPunch& punch);

// Adds a punch read from a network terminal: when the list's last row is a
// marker card's, the punch takes that row's place with the marker's kind;
// otherwise it is appended as an ordinary punch.
void AppendPunch(
    std::vector<punches::Punch>& rows, punches::Punch punch, const punches::MarkerCards& markers);

// Adds a punch read from a reader file: a marker sets the kind of the next
// punch and adds no row of its own.
void AddWithRunningMode(std::vector<punches::Punch>& rows, punches::Punch punch, punches::PunchKind& kind,
    const punches::MarkerCards& markers);

struct DownloadResult {
    std::vector<punches::Punch> rows;
    int read = 0; // punches the terminal gave
    bool complete = false; // false: `error` says why, `rows` holds what was read
    QString error;
    std::string lastPunch; // the latest punch read, "yyyy-MM-dd HH:mm:ss"
    QString enableStatus; // the status line after enabling the terminal again
};

inline constexpr const char* kDisableFailed = "اشکال در غير فعال سازي دستگاه";
inline constexpr const char* kDisabled = "دستگاه موقتا غير فعال شد";
inline constexpr const char* kEnabled = "دستگاه فعال شد";
inline constexpr const char* kEnableFailed = "اشکال در فعال سازي دستگاه";

// Disables the terminal, reads its punches (every punch, or those after
// `since`) into list rows, and enables it again.
DownloadResult DownloadPunches(
    TerminalDriver& driver, bool all, const std::string& since, const punches::MarkerCards& markers);

// Stores downloaded rows with the punch store step and the leave-and-mission
// pass, and moves the terminal's "new punches" marker to the last punch read,
// all in one transaction. A stop keeps nothing.
punches::StoreResult StoreDownload(db::Database& db, int deviceId, const punches::StoreRequest& request,
    const std::string& lastPunch, const std::atomic<bool>& stop, const punches::LoopProgress& progress = {});

inline constexpr const char* kNamesStopped = "ارسال نام پرسنل متوقف شد؛ نام بقيه پرسنل فرستاده نشد";

struct NamesResult {
    int sent = 0;
    bool stopped = false; // then `error` is kNamesStopped
    QString error; // empty when every name arrived
};

// Sends every employee's code and "last name first name" to the terminal,
// between a disable and an enable. A code that is not a number is skipped
// and named in the error; a stop before the last name is an error too.
NamesResult SendNames(db::Database& db, TerminalDriver& driver, const std::atomic<bool>& stop);

} // namespace qelvan::terminals
