#pragma once

#include <QString>

namespace qelvan::exports {

// A file name in the target's folder for writing the new file before it
// replaces the target; `suffix` ends it (some writers add their own).
QString TemporaryBeside(const QString& target, const QString& suffix);
// Moves the finished file over the target in one step, so the target is
// either the previous file or the new one. Throws UserError; the temporary
// file is removed on failure.
void ReplaceFile(const QString& finished, const QString& target);

// Removes a temporary file when it goes out of scope, unless released.
class TemporaryFile {
public:
    explicit TemporaryFile(QString path)
        : path_(std::move(path))
    {
    }
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const QString& path() const { return path_; }
    void release() { path_.clear(); }

private:
    QString path_;
};

} // namespace qelvan::exports
