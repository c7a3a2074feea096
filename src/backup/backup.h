#pragma once

#include "db/endpoint.h"

#include <QDateTime>
#include <QString>

namespace qelvan::db {
class Database;
}

namespace qelvan::backup {

inline constexpr const char* kBackupDone = "عمليات پشتيبان گيري با موفقيت به پايان رسيد.";
inline constexpr const char* kBackupFailed = "متاسفانه در عمليات پشتيبانگيري خطايي رخ داده است.";
inline constexpr const char* kRestoreDone = "عمليات بازگرداندن پشتيبان با موفقيت به پايان رسيد.";
inline constexpr const char* kRestoreFailed
    = "بازگرداندن پشتيبان انجام نشد؛ بانک اطلاعاتي قبلي دست نخورده باقي ماند.";
inline constexpr const char* kNotABackup = "اين فايل پشتيبان معتبر اين برنامه نيست";
inline constexpr const char* kDatabaseInUse
    = "بانک اطلاعاتي در اختيار برنامه ديگري است؛ آن را ببنديد و دوباره تلاش کنيد";
inline constexpr const char* kSessionsLeft
    = "اتصال هاي ديگر به بانک اطلاعاتي قطع نشد (سرور اجازه نداد)؛ آن ها را ببنديد و دوباره تلاش کنيد";
inline constexpr const char* kAutoBackupFailed = "دسترسي ثبت  نمي باشد";
inline constexpr const char* kRestoreWarning
    = "همه اطلاعات فعلي بانک اطلاعاتي با اطلاعات اين فايل جايگزين مي شود.";

// What a restore asks before it replaces anything: the warning, the file and
// the Jalali date and time it was written.
QString RestoreQuestion(const QString& file);

// A full, consistent copy of the database in `file`, of its owner alone,
// taken while the program runs: the embedded database through SQLite's
// online backup, a server through pg_dump's custom format (the password in
// pg_dump's environment only). Written beside the target and renamed over it,
// so a failure leaves any earlier file of that name as it was. Throws
// UserError.
void BackupDatabase(db::Database& db, const QString& file);

// Refuses (UserError) a file that is not a sound backup of this program for
// the endpoint's engine, or lacks a table or column a restore needs
// (kBackupIncomplete, naming them). Changes nothing.
void CheckBackupFile(const db::Endpoint& endpoint, const QString& file);

// Ends the other sessions on the database where the engine has them and the
// server allows it; throws UserError(kSessionsLeft) when some stay.
void EndOtherSessions(db::Database& db);

// Replaces the database with the backup's rows: the program's tables are
// made from its own definition and only the rows of its tables and columns
// are read from the file; nothing else in it (triggers, views, functions,
// indexes) is carried over or run. On SQLite a new file is built beside the
// database and renamed over it; on a server it is one transaction. Every
// connection to the database must be closed. On any failure the previous
// database stays as it was. Throws UserError.
void ReplaceDatabase(const db::Endpoint& endpoint, const QString& file);

// The whole restore for a caller that holds one connection: checks the file,
// ends other sessions, closes `db`, replaces, reopens it and brings the
// restored database to the current schema.
void RestoreDatabase(db::Database& db, const QString& file);

// Automatic backup on closing.
// "14020517_1425.bak": the Jalali date and the minute of `when`, the name
// of the file in the Backup folder.
QString AutomaticBackupName(const QDateTime& when);
// The Backup folder in this user's data folder, beside the embedded
// database; made when missing.
QString AutomaticBackupFolder();
// Whether closing backs up (QSettings "Nardis"/"Qelvan", AutoBackup).
bool AutomaticBackupEnabled();
void SetAutomaticBackupEnabled(bool on);
// Takes the automatic backup of this minute (a second one in the same minute
// replaces the first); returns its path. Throws UserError.
QString TakeAutomaticBackup(db::Database& db, const QDateTime& when, const QString& folder);

} // namespace qelvan::backup
