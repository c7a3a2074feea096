/*
 * Creates an owner-only temporary file beside a target, moves a finished file over the target, and
 * removes a temporary file unless it is released. A writer takes a name from TemporaryBeside,
 * guards it with TemporaryFile, writes, then calls ReplaceFile and release, so the target changes
 * only at the rename.
 */
#include "exports/replace_file.h"

#include "core/private_file.h"
#include "core/user_error.h"

#include <QFile>

namespace qelvan::exports {

QString TemporaryBeside(const QString& target, const QString& suffix)
{
    QFile file(TemporaryNameBeside(target, suffix));
    if (!CreateOwnerOnly(file))
        throw UserError("فايل ساخته نشد: " + target.toStdString(), file.errorString().toStdString());
    return file.fileName();
}

void ReplaceFile(const QString& finished, const QString& target)
{
    // Whatever made the finished file, the target is the owner's alone.
    MakeOwnerOnly(finished);
    QString error;
    if (!RenameOver(finished, target, &error)) {
        QFile::remove(finished);
        throw UserError("فايل نوشته نشد: " + target.toStdString(), error.toStdString());
    }
}

TemporaryFile::TemporaryFile(QString path)
    : path_(std::move(path))
    , note_(std::make_unique<PendingFileNote>(path_))
{
}

TemporaryFile::~TemporaryFile()
{
    if (!path_.isEmpty())
        QFile::remove(path_);
}

void TemporaryFile::release()
{
    // Clearing the path keeps the destructor from removing anything once the file has been moved
    // over the target, and the note is dropped with it.
    path_.clear();
    note_.reset();
}

} // namespace qelvan::exports
