#pragma once

#include <QString>
#include <QStringList>

namespace qelvan {

// The folders one kind of the program's own files (report templates,
// terminal plug-ins) is looked for in. A copy beside the program (a portable
// copy) comes first, then this user's data folder, then the installed
// folders. A copy beside the program that cannot be written (unpacked into a
// protected folder) is looked in after the user's folder, so that what the
// user saved is what is found.
struct FileFolders {
    QString beside; // empty when there is no such folder beside the program
    bool besideWritable = false;
    QString user;
    QStringList installed;

    QStringList searchOrder() const;
    // The path of `name` in the first folder that holds it; empty when none does.
    QString find(const QString& name) const;
    // Where changed files are saved: the first folder searched.
    QString saveFolder() const;
    // Where a changed copy of the file read from `path` is saved: in place
    // when it was read from the save folder or from outside these folders,
    // else (an installed or read-only copy) under its name in the save folder.
    QString savePath(const QString& path) const;
};

// This user's data folder: the embedded database, edited templates and the
// automatic backups live under it.
QString UserDataFolder();

// `subfolder` ("PrintForms") beside the program, in this user's data folder
// and in the installed data folders (share/qelvan under the system's data
// folders and under the program's own prefix).
FileFolders ProgramDataFolders(const QString& subfolder);

// Terminal plug-ins: the program's own folder, "plugins" in this user's data
// folder, and the installed library folder (lib/qelvan under the program's
// prefix).
FileFolders ProgramPluginFolders();

} // namespace qelvan
