#include "exports/replace_file.h"

#include "core/user_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

namespace qelvan::exports {

QString TemporaryBeside(const QString& target, const QString& suffix)
{
    const QFileInfo info(target);
    const QString tag = QString::number(QRandomGenerator::global()->generate64(), 36);
    return info.absoluteDir().filePath("~qelvan-" + tag + suffix);
}

void ReplaceFile(const QString& finished, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(finished.toStdU16String()),
        std::filesystem::path(target.toStdU16String()), error);
    if (error) {
        QFile::remove(finished);
        throw UserError("فايل نوشته نشد: " + target.toStdString(), error.message());
    }
}

TemporaryFile::~TemporaryFile()
{
    if (!path_.isEmpty())
        QFile::remove(path_);
}

} // namespace qelvan::exports
