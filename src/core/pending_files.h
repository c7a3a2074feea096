#pragma once

// What a killed run leaves behind: the temporary file it was writing (with
// SQLite's journal beside it), or a finished one it had not yet renamed into
// place. While a run works on such a file it keeps a note of it in this
// user's data folder; the next start of either program handles the notes of
// processes that are gone.

#include <QString>

namespace qelvan {

class PendingFileNote {
public:
    // Notes `path` as a temporary file of this process.
    explicit PendingFileNote(const QString& path);
    // The note is removed; the file is not touched.
    ~PendingFileNote();
    PendingFileNote(const PendingFileNote&) = delete;
    PendingFileNote& operator=(const PendingFileNote&) = delete;

    // The file is complete and about to replace `target`: a run killed from
    // now on is finished by the next start, which renames it over `target`.
    void completeAs(const QString& target);
    // The note outlives this object: the next start after this process ends
    // handles the file.
    void keep() { kept_ = true; }

private:
    void write(const QString& text);
    QString note_;
    bool kept_ = false;
};

struct CleanUpReport {
    int removed = 0; // temporary files, journals, password files
    int finished = 0; // renames completed
};

// Removes the temporary files of processes that are gone (with their
// "-journal", "-wal" and "-shm" files) and completes their noted renames;
// removes the password files older versions left in the temporary folder.
// Notes of running processes are left alone. Never throws.
CleanUpReport CleanUpAfterKilledRuns();

// The folder the notes are kept in (for tests).
QString PendingNotesFolder();

} // namespace qelvan
