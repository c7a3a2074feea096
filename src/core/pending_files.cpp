/*
 * Records temporary files in note files so a later start can clean up after a killed process. A
 * PendingFileNote writes a note named after this process id and a random base-36 number. The note
 * holds a remove line with the temporary path, or, after completeAs, a rename line with that path
 * and its target. The note is deleted with the object unless keep() was called.
 * CleanUpAfterKilledRuns reads the notes of process ids no longer alive, removes their files or
 * completes the rename, then deletes each note; every note is replaced whole through a .part file
 * and RenameOver.
 */
#include "core/pending_files.h"

#include "core/private_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace qelvan {

namespace {

constexpr const char* kRemove = "remove";
constexpr const char* kRename = "rename";

bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    // Access denied means a process with that id exists under another account, so it counts as
    // alive.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return alive;
#else
    // Signal 0 only probes the process: EPERM means it exists but belongs to another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

// The file and what SQLite keeps beside it while it writes.
int removeWithJournals(const QString& path)
{
    int removed = 0;
    // Counts only files that existed and were removed, so a missing journal adds nothing.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        if (QFile::exists(path + suffix) && QFile::remove(path + suffix))
            ++removed;
    return removed;
}

bool ownedByThisUser(const QFileInfo& file)
{
#ifdef Q_OS_WIN
    Q_UNUSED(file);
    return true; // the temporary folder is the user's own
#else
    return file.ownerId() == ::getuid();
#endif
}

} // namespace

QString PendingNotesFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath("Nardis/Qelvan/pending");
}

PendingFileNote::PendingFileNote(const QString& path)
{
    const QString folder = PendingNotesFolder();
    // When the folder cannot be made, note_ stays empty and every later method of this object does
    // nothing.
    if (!QDir().mkpath(folder))
        return; // the clean-up is a help, never a reason to fail the work
    // The process id comes first because the clean-up reads it back as the text before the first
    // '-'; the random part keeps several notes of one process apart.
    note_ = QDir(folder).filePath(QString("%1-%2.note")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QRandomGenerator::global()->generate64(), 0, 36));
    write(QString(kRemove) + '\n' + QFileInfo(path).absoluteFilePath() + '\n');
}

PendingFileNote::~PendingFileNote()
{
    if (!note_.isEmpty() && !kept_)
        QFile::remove(note_);
}

void PendingFileNote::completeAs(const QString& target)
{
    if (note_.isEmpty())
        return;
    QFile current(note_);
    if (!current.open(QIODevice::ReadOnly))
        return;
    // The temporary path is read back from the note's second line rather than kept in a field.
    const QStringList lines = QString::fromUtf8(current.readAll()).split('\n');
    current.close();
    // A note that cannot be read or is too short stays as it was, still a remove note.
    if (lines.size() < 2)
        return;
    write(QString(kRename) + '\n' + lines[1] + '\n' + QFileInfo(target).absoluteFilePath() + '\n');
}

void PendingFileNote::write(const QString& text)
{
    // Written whole, then renamed: a note is never read half written.
    const QString part = note_ + ".part";
    QFile f(part);
    // On any failure the .part file is removed and the previous note stays in place.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0 || !f.flush()) {
        f.remove();
        return;
    }
    f.close();
    RenameOver(part, note_);
}

CleanUpReport CleanUpAfterKilledRuns()
{
    CleanUpReport report;
    const QDir folder(PendingNotesFolder());
    const qint64 self = QCoreApplication::applicationPid();
    for (const QFileInfo& note :
        folder.entryInfoList({"*.note", "*.note.part"}, QDir::Files | QDir::Hidden)) {
        bool isNumber = false;
        // A name whose first part is not a number is treated as the note of a process that is
        // gone.
        const qint64 pid = note.fileName().section('-', 0, 0).toLongLong(&isNumber);
        if (isNumber && (pid == self || processAlive(pid)))
            continue;
        QFile f(note.filePath());
        QStringList lines;
        // A ".note.part" file has the suffix "part" and is not read: it is a write cut short, so
        // only the file itself is removed.
        if (note.suffix() == "note" && f.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(f.readAll()).split('\n');
        f.close();
        if (lines.size() >= 2 && lines[0] == kRemove && !lines[1].isEmpty()) {
            report.removed += removeWithJournals(lines[1]);
        } else if (lines.size() >= 3 && lines[0] == kRename && !lines[1].isEmpty() && !lines[2].isEmpty()) {
            // A finished file whose rename was cut short: put it in place.
            if (QFile::exists(lines[1]) && RenameOver(lines[1], lines[2]))
                ++report.finished;
            // After a successful rename the temporary path no longer exists, so only its journals
            // go; if the rename failed, the finished file is removed too.
            report.removed += removeWithJournals(lines[1]);
        }
        // The note is deleted in every case, even when its contents were not understood, so it is
        // not handled again.
        QFile::remove(note.filePath());
    }
    // Older versions handed the server's password over in a file.
    for (const QFileInfo& file : QDir::temp().entryInfoList({"qelvan-pgpass-*"}, QDir::Files | QDir::Hidden))
        if (ownedByThisUser(file) && QFile::remove(file.filePath()))
            ++report.removed;
    return report;
}

} // namespace qelvan
