#pragma once

#include <QString>

#include <memory>

namespace qelvan {
class PendingFileNote;
}

namespace qelvan::exports {

// Makes a new, empty file of the owner alone in the target's folder for
// writing the new file before it replaces the target, and returns its name;
// `suffix` ends it (some writers add their own). A library that then writes
// the file by name keeps its mode. Throws UserError.
QString TemporaryBeside(const QString& target, const QString& suffix);
// Moves the finished file over the target in one step, so the target is
// either the previous file or the new one. Throws UserError; the temporary
// file is removed on failure.
void ReplaceFile(const QString& finished, const QString& target);

// Removes a temporary file when it goes out of scope, unless released; while
// it exists, a start after a kill removes it.
class TemporaryFile {
public:
    explicit TemporaryFile(QString path);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const QString& path() const { return path_; }
    void release();

private:
    QString path_;
    std::unique_ptr<PendingFileNote> note_;
};

} // namespace qelvan::exports
