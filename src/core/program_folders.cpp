/*
 * Builds, for one kind of program file, the folders it is searched in and saved to. foldersBeside
 * turns every path into a clean absolute form and drops installed folders that repeat the beside
 * folder, the user folder or one another. As a result searchOrder() never lists a folder twice,
 * and the string comparisons in savePath() match. searchOrder() puts the beside folder first only
 * when it can be written, and find(), saveFolder() and savePath() all work from that one order.
 */
#include "core/program_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace qelvan {

namespace {

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString programFolder()
{
    // Without an application object there is no program path to report, so the current folder is
    // used.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

bool canWriteIn(const QString& folder)
{
#ifdef Q_OS_WIN
    // Access lists decide there, which the file's attributes do not show.
    QTemporaryFile probe(QDir(folder).filePath("~qelvan-XXXXXX"));
    return probe.open();
#else
    // Elsewhere the permission bits that isWritable() reads are enough to decide.
    return QFileInfo(folder).isWritable();
#endif
}

FileFolders foldersBeside(const QString& beside, const QString& user, const QStringList& installed)
{
    FileFolders f;
    // A missing beside folder leaves beside empty, and searchOrder() skips it.
    if (QFileInfo(beside).isDir()) {
        f.beside = cleanAbsolute(beside);
        f.besideWritable = canWriteIn(beside);
    }
    f.user = cleanAbsolute(user);
    for (const QString& folder : installed) {
        const QString path = cleanAbsolute(folder);
        // Duplicates are compared as cleaned paths, so "a/../b" and "b" count as the same folder.
        if (path != f.beside && path != f.user && !f.installed.contains(path))
            f.installed << path;
    }
    return f;
}

} // namespace

QStringList FileFolders::searchOrder() const
{
    QStringList order;
    if (!beside.isEmpty() && besideWritable)
        order << beside;
    order << user;
    if (!beside.isEmpty() && !besideWritable)
        order << beside;
    order << installed;
    return order;
}

QString FileFolders::find(const QString& name) const
{
    for (const QString& folder : searchOrder()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString FileFolders::saveFolder() const
{
    // The list is never empty, because searchOrder() always appends user.
    return searchOrder().constFirst();
}

QString FileFolders::savePath(const QString& path) const
{
    const QFileInfo read(path);
    const QString folder = cleanAbsolute(read.absolutePath());
    const QStringList order = searchOrder();
    // Example: with a read-only beside folder the order is user, beside, installed. A file read
    // from beside is in the order but not in the save folder, so it is saved as user/NAME. A file
    // read from outside all these folders keeps its own path.
    if (!order.contains(folder) || folder == saveFolder())
        return path;
    return QDir(saveFolder()).filePath(read.fileName());
}

QString UserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

FileFolders ProgramDataFolders(const QString& subfolder)
{
    const QString program = programFolder();
    // The program's own prefix first: it holds the templates of this version.
    QStringList installed{QDir(program).filePath(QStringLiteral(QELVAN_DATA_FROM_PROGRAM "/") + subfolder)};
    const QString userGeneric = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        if (cleanAbsolute(data) != cleanAbsolute(userGeneric))
            installed << QDir(data).filePath("qelvan/" + subfolder);
    return foldersBeside(
        QDir(program).filePath(subfolder), QDir(UserDataFolder()).filePath(subfolder), installed);
}

FileFolders ProgramPluginFolders()
{
    const QString program = programFolder();
    return foldersBeside(program, QDir(UserDataFolder()).filePath("plugins"),
        {QDir(program).filePath(QStringLiteral(QELVAN_PLUGINS_FROM_PROGRAM))});
}

} // namespace qelvan
