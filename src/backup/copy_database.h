#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

namespace qelvan::db {
class Database;
}

namespace qelvan::backup {

inline constexpr const char* kCopyDone = "انتقال داده ها با موفقيت به پايان رسيد.";
inline constexpr const char* kCopyFailed = "انتقال داده ها انجام نشد؛ بانک اطلاعاتي مقصد تغييري نکرد.";
inline constexpr const char* kCopyTargetNotEmpty
    = "بانک اطلاعاتي مقصد خالي نيست؛ داده ها فقط به بانک اطلاعاتي جديد يا خالي منتقل مي شوند";
inline constexpr const char* kCopyToItself = "بانک اطلاعاتي مقصد همان بانک اطلاعاتي فعلي است";
inline constexpr const char* kCopyCountsDiffer
    = "تعداد رديف هاي جدول %1 در مقصد (%2) با مبدا (%3) برابر نيست";
inline constexpr const char* kCopyStopped = "انتقال داده ها متوقف شد؛ بانک اطلاعاتي مقصد تغييري نکرد.";

struct TableCopy {
    QString table;
    long long source = 0;
    long long target = 0;
};

struct CopyReport {
    std::vector<TableCopy> tables;
    long long rows = 0;
};

using CopyProgress = std::function<void(int percent, const QString& status)>;

// Copies every table of `source` into the database of `targetConnection`,
// reading one moment of the source and writing in one transaction. The
// target is locked first (another copy into it waits, then is refused), then
// refused when it already holds employees, users, punches or results;
// otherwise its tables are made anew from the program's definition and only
// rows are copied. Afterwards compares the row count of every table and
// commits only when all agree. Throws UserError; a failure or a stop leaves
// the target without any copied row.
CopyReport CopyDatabase(db::Database& source, const QString& targetConnection, const std::atomic<bool>& stop,
    const CopyProgress& progress = {});

} // namespace qelvan::backup
