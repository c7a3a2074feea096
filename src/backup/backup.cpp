/*
 * Backs up and restores the database, handing each engine-specific step to the BackupEngine that
 * BackupEngine::create makes for the endpoint's engine. A backup is written to a temporary file
 * beside the target and then renamed over it. A restore runs in a fixed order: check the file, end
 * other sessions, close the connection, replace the database, reopen it and upgrade its schema.
 * Automatic backups are named from the Jalali date and minute of a moment, are stored in the
 * user's Backup folder, and are switched on by a user setting.
 */
#include "backup/backup.h"

#include "backup/backup_engine.h"
#include "calendar/jalali_day_number.h"
#include "core/pending_files.h"
#include "core/private_file.h"
#include "core/program_folders.h"
#include "core/user_error.h"
#include "core/user_settings.h"
#include "db/database.h"
#include "db/schema_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qelvan::backup {

const QStringList& CoreTables()
{
    static const QStringList tables = {"IOPERSONELS", "IOUSERS", "IOFILERECORD", "IOFILEREPORT"};
    return tables;
}

void BackupDatabase(db::Database& db, const QString& file)
{
    // A blank or whitespace-only name is refused before any file or engine is touched.
    if (file.trimmed().isEmpty())
        throw UserError(kBackupFailed, "نام فايل پشتيبان داده نشده است");
    const QFileInfo info(file);
    if (!info.dir().exists())
        throw UserError(kBackupFailed, "پوشه وجود ندارد: " + info.absolutePath().toStdString());
    // Written beside the target (a kill leaves it to the next start's
    // clean-up, with SQLite's journal), then renamed over it in one step.
    const QString temp = TemporaryNameBeside(info.absoluteFilePath());
    const PendingFileNote note(temp);
    try {
        BackupEngine::create(db.endpoint().engine)->write(db, temp);
        QString error;
        if (!RenameOver(temp, info.absoluteFilePath(), &error))
            throw UserError(kBackupFailed, error.toStdString());
    } catch (...) {
        // On any failure the temporary file and its SQLite journal are removed; the rename has not
        // happened, so the target is left as it was.
        for (const char* suffix : {"", "-journal"})
            QFile::remove(temp + suffix);
        try {
            // The rethrow comes after the clean-up: a UserError is rethrown with kBackupFailed as
            // its message, and any other exception leaves as it was.
            throw;
        } catch (const UserError& e) {
            // The detail of the original error is kept when it has one; otherwise its message
            // becomes the new detail.
            throw UserError(kBackupFailed, e.detail().empty() ? e.message() : e.detail());
        }
    }
}

void CheckBackupFile(const db::Endpoint& endpoint, const QString& file)
{
    // A missing path or a directory is refused with kNotABackup before the engine is asked to read
    // it.
    if (!QFileInfo(file).isFile())
        throw UserError(kNotABackup, "file not found: " + file.toStdString());
    BackupEngine::create(endpoint.engine)->check(file);
}

void EndOtherSessions(db::Database& db)
{
    BackupEngine::create(db.endpoint().engine)->endOtherSessions(db);
}

void ReplaceDatabase(const db::Endpoint& endpoint, const QString& file)
{
    if (!QFileInfo(file).isFile())
        throw UserError(kNotABackup, "file not found: " + file.toStdString());
    BackupEngine::create(endpoint.engine)->replace(endpoint, file);
}

void RestoreDatabase(db::Database& db, const QString& file)
{
    // The endpoint is copied first because `db` is moved out below and is reopened from this copy.
    const db::Endpoint endpoint = db.endpoint();
    // The file is checked before other sessions are ended, so a bad file stops the restore before
    // anyone is disconnected.
    CheckBackupFile(endpoint, file);
    EndOtherSessions(db);
    {
        // The connection moves into a local that is destroyed at the closing brace, before
        // ReplaceDatabase, which needs every connection closed.
        db::Database closed = std::move(db);
    }
    try {
        ReplaceDatabase(endpoint, file);
    } catch (const UserError&) {
        // After a failed replace, the connection is reopened on the database that was left as it
        // was, and the error is rethrown.
        db = db::Database::open(endpoint);
        throw;
    }
    db = db::Database::open(endpoint);
    // A backup of an older version gets the tables and columns added since.
    db::UpgradeSchema(db);
}

QString AutomaticBackupName(const QDateTime& when)
{
    const QDate date = when.date();
    // Uses the same day conversion as RestoreQuestion; seconds are dropped from the name.
    const int64_t days = QDate(1899, 12, 30).daysTo(date) + 466699;
    const JalaliDate j = DecodeJalaliDay(days);
    return QString::asprintf(
        "%04d%02d%02d_%02d%02d.bak", j.year, j.month, j.day, when.time().hour(), when.time().minute());
}

QString RestoreQuestion(const QString& file)
{
    // The date shown is the file's last-modified time, not one read from its name.
    const QDateTime when = QFileInfo(file).lastModified();
    const int64_t days = QDate(1899, 12, 30).daysTo(when.date()) + 466699;
    const JalaliDate j = DecodeJalaliDay(days);
    // The path and the date read left to right inside the Persian lines.
    const QChar lri(0x2066), pdi(0x2069);
    return QString(kRestoreWarning) + "\n" + "فايل: " + lri + QDir::toNativeSeparators(file) + pdi + "\n"
        + "تاريخ فايل: " + lri
        + QString::asprintf(
            "%04d/%02d/%02d %02d:%02d", j.year, j.month, j.day, when.time().hour(), when.time().minute())
        + pdi + "\n" + "آيا ادامه مي دهيد؟";
}

QString AutomaticBackupFolder()
{
    // Never beside the program: an installed one lives in a folder that is
    // not the user's.
    const QString own = QDir(UserDataFolder()).filePath("Backup");
    QDir().mkpath(own);
    return own;
}

bool AutomaticBackupEnabled()
{
    QSettings settings = UserSettings();
    // Missing or unreadable counts as off.
    return settings.value("AutoBackup", false).toBool();
}

void SetAutomaticBackupEnabled(bool on)
{
    QSettings settings = UserSettings();
    settings.setValue("AutoBackup", on);
}

QString TakeAutomaticBackup(db::Database& db, const QDateTime& when, const QString& folder)
{
    // mkpath also returns true when the folder already exists; it fails only when the folder
    // cannot be made.
    if (!QDir().mkpath(folder))
        throw UserError(kBackupFailed, "پوشه پشتيبان ساخته نشد: " + folder.toStdString());
    const QString file = QDir(folder).filePath(AutomaticBackupName(when));
    // Because BackupDatabase renames over the target, a second backup in the same minute replaces
    // the first file whole.
    BackupDatabase(db, file);
    return file;
}

} // namespace qelvan::backup
