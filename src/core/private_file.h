#pragma once

// Files that hold personal or payroll data (exports, reports, backups) are
// their owner's alone, whatever the umask: every writer of such a file goes
// through this header, so the mode is set in one place. On Windows the
// permissions map to the read-only attribute only; a file there is private
// through the user's own folders.

#include "core/pending_files.h"

#include <QFile>
#include <QFileDevice>
#include <QString>

#include <memory>

namespace qelvan {

inline constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates `file` (its name set) as a new file, owner-only from its first
// byte, and leaves it open for writing. False when it exists or cannot be
// made; the reason is in file.errorString().
bool CreateOwnerOnly(QFile& file);
// Sets an existing file's permissions to owner-only.
bool MakeOwnerOnly(const QString& path);

// ".NAME.XXXXXXXX.tmp" in the target's folder: hidden, and unique to one
// writer; `suffix` ends it (a library may want its own extension).
QString TemporaryNameBeside(const QString& target, const QString& suffix = ".tmp");

// Moves `from` over `to` in one step (the target is the old file or the new
// one, never neither). False with the reason in `error`.
bool RenameOver(const QString& from, const QString& to, QString* error = nullptr);

// Writes a file as QSaveFile does, owner-only: the bytes go to a temporary
// file beside the target (noted for the next start's clean-up while it
// exists), and commit() renames it over the target. Destroyed before
// commit(), it removes the temporary file and leaves the target as it was.
//
//     PrivateSaveFile file(path);
//     if (!file.open() || file.write(bytes) != bytes.size() || !file.commit())
//         throw UserError("...", file.errorString().toStdString());
class PrivateSaveFile {
public:
    explicit PrivateSaveFile(QString target);
    ~PrivateSaveFile();
    PrivateSaveFile(const PrivateSaveFile&) = delete;
    PrivateSaveFile& operator=(const PrivateSaveFile&) = delete;

    bool open();
    QIODevice* device() { return &file_; }
    qint64 write(const QByteArray& bytes) { return file_.write(bytes); }
    bool commit();
    QString errorString() const { return error_.isEmpty() ? file_.errorString() : error_; }
    const QString& target() const { return target_; }

private:
    QString target_;
    QFile file_;
    std::unique_ptr<PendingFileNote> note_;
    QString error_;
};

} // namespace qelvan
