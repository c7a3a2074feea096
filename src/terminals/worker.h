#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>

namespace qelvan::terminals {

// One thread for a window's terminal work. Sockets and drivers belong to the
// thread that opened them, so a connection that outlives one job (the open
// registry connection, the live gates) is used by every later job on the same
// thread. Jobs run one after another, in the order posted.
class TerminalWorker {
public:
    TerminalWorker();
    ~TerminalWorker(); // waits for the running job; later ones are dropped
    TerminalWorker(const TerminalWorker&) = delete;
    TerminalWorker& operator=(const TerminalWorker&) = delete;

    // Runs `job` on the worker thread, then `done` on the thread of
    // `receiver` unless the receiver is gone by then.
    void post(std::function<void()> job, QObject* receiver = nullptr, std::function<void()> done = {});
    // Runs `job` on the worker thread and waits for it.
    void runAndWait(std::function<void()> job);

    // Asked for by a stop button; jobs read it through their driver options.
    std::atomic<bool> stop{false};
    bool busy() const { return pending_.load() > 0; }

private:
    QThread thread_;
    QObject* context_ = nullptr;
    std::atomic<int> pending_{0};
};

} // namespace qelvan::terminals
