#pragma once

#include "db/endpoint.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace qelvan::db {
class Database;
}

namespace qelvan::shell {

// Long work off the window thread, on a connection of its own. Progress and
// the end arrive as signals on the window thread; the stop request sets a
// flag the work checks in its loops.
class BackgroundJob : public QObject {
    Q_OBJECT

public:
    using Progress = std::function<void(int percent, const QString& status)>;
    // Runs on the worker thread; returns what the window thread does after it.
    using Work = std::function<std::function<void()>(
        db::Database& db, const std::atomic<bool>& stop, const Progress& progress)>;

    BackgroundJob(db::Endpoint endpoint, Work work, QObject* parent = nullptr);
    ~BackgroundJob() override;

    void start();
    void requestStop() { stop_ = true; }
    bool running() const { return running_; }

    // Shown when the work ran out of memory, or failed with something that
    // carries no message of its own.
    static constexpr const char* kOutOfMemory
        = "حافظه کافي نبود و کار متوقف شد؛ دامنه کار را کوچک تر کنيد و دوباره تلاش کنيد";
    static constexpr const char* kUnexpectedFailure = "کار با خطاي پيش بيني نشده متوقف شد";

signals:
    void progressed(int percent, const QString& status);
    // The work ended: its continuation has run. `error` is empty on success.
    void finished(const QString& error);

private:
    db::Endpoint endpoint_;
    Work work_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    QThread* thread_ = nullptr;
};

} // namespace qelvan::shell
