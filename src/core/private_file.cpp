/*
 * Writes files that only their owner can read. A new file is given the owner-only mode in the call
 * that creates it, its bytes go to a hidden temporary name beside the target, and one rename puts
 * it in place. PrivateSaveFile holds a PendingFileNote for the temporary file from open() until
 * commit() succeeds. Its destructor removes the temporary file whenever that note is still held,
 * so an abandoned or failed write leaves the target unchanged.
 */
#include "core/private_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

namespace qelvan {

bool CreateOwnerOnly(QFile& file)
{
    // The mode is given to the creating call itself: no moment in which
    // another user could open the file. The umask may only take bits away,
    // so the mode is set again afterwards to be exact.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        return false;
    file.setPermissions(kOwnerOnly);
    return true;
}

bool MakeOwnerOnly(const QString& path)
{
    return QFile::setPermissions(path, kOwnerOnly);
}

QString TemporaryNameBeside(const QString& target, const QString& suffix)
{
    const QFileInfo info(target);
    // The random 64-bit number is written in hex and cut to its first eight digits; a small number
    // gives a shorter tag.
    const QString tag = QString::number(QRandomGenerator::global()->generate64(), 16).left(8);
    return info.absoluteDir().filePath("." + info.fileName() + "." + tag + suffix);
}

bool RenameOver(const QString& from, const QString& to, QString* error)
{
    std::error_code code;
    // std::filesystem::rename replaces an existing target. The paths go through UTF-16, so
    // non-ASCII file names do not depend on the local 8-bit encoding.
    std::filesystem::rename(
        std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), code);
    if (code && error)
        *error = QString::fromLocal8Bit(code.message());
    return !code;
}

PrivateSaveFile::PrivateSaveFile(QString target)
    : target_(std::move(target))
{
}

PrivateSaveFile::~PrivateSaveFile()
{
    if (file_.isOpen())
        file_.close();
    if (note_)
        file_.remove();
}

bool PrivateSaveFile::open()
{
    if (target_.trimmed().isEmpty()) {
        error_ = "no file name";
        return false;
    }
    if (!QFileInfo(target_).absoluteDir().exists()) {
        error_ = "folder not found: " + QFileInfo(target_).absolutePath();
        return false;
    }
    file_.setFileName(TemporaryNameBeside(target_));
    // The note is made before the file is created, so a file left behind between the two steps is
    // already known to the next start's clean-up.
    note_ = std::make_unique<PendingFileNote>(file_.fileName());
    if (!CreateOwnerOnly(file_)) {
        // Dropping the note on failure keeps the destructor from removing a file of that name that
        // this object did not create; NewOnly fails when the file exists.
        note_.reset();
        return false;
    }
    return true;
}

bool PrivateSaveFile::commit()
{
    if (!note_ || !file_.isOpen()) {
        error_ = "not open";
        return false;
    }
    // The flush must succeed before close(), which reports no failure itself. The error is checked
    // again after closing, to catch what the final write found.
    const bool written = file_.flush() && file_.error() == QFileDevice::NoError;
    file_.close();
    if (!written || file_.error() != QFileDevice::NoError) {
        error_ = file_.errorString();
        return false;
    }
    if (!RenameOver(file_.fileName(), target_, &error_))
        return false;
    // The note is dropped only after a successful rename; after any earlier failure the destructor
    // still removes the temporary file.
    note_.reset();
    return true;
}

} // namespace qelvan
