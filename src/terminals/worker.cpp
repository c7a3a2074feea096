/*
 * Runs posted jobs in order on one QThread by queueing calls to a context object that lives on
 * that thread, and counts jobs not yet run so busy can report them.
 */
#include "terminals/worker.h"

#include <QMetaObject>

namespace qelvan::terminals {

TerminalWorker::TerminalWorker()
{
    // context_ has no parent and is moved to the thread, so queued calls on it run on thread_; the
    // finished connection deletes it there.
    context_ = new QObject;
    context_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_.start();
}

TerminalWorker::~TerminalWorker()
{
    // The stop flag is raised before quitting so a job that is running can end early through its
    // driver options.
    stop = true;
    thread_.quit();
    thread_.wait();
}

void TerminalWorker::post(std::function<void()> job, QObject* receiver, std::function<void()> done)
{
    // The count rises before queueing, so busy is true from the moment of posting; the job lowers
    // it after running, before done is queued.
    ++pending_;
    // The QPointer becomes null if the receiver is destroyed; it is checked before done is queued
    // and again on the receiver's thread before done runs.
    QPointer<QObject> target(receiver);
    QMetaObject::invokeMethod(
        context_,
        [this, job = std::move(job), target, done = std::move(done), hasReceiver = receiver != nullptr]() {
            job();
            --pending_;
            // A done step with no receiver is never run.
            if (hasReceiver && done && target)
                QMetaObject::invokeMethod(
                    target.data(),
                    [target, done] {
                        if (target)
                            done();
                    },
                    Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TerminalWorker::runAndWait(std::function<void()> job)
{
    // On the worker thread itself, a blocking queued call would wait on its own event loop
    // forever, so the job runs directly.
    if (QThread::currentThread() == &thread_) {
        job();
        return;
    }
    // The job is queued after any posted jobs, and the caller blocks until it has run.
    QMetaObject::invokeMethod(context_, std::move(job), Qt::BlockingQueuedConnection);
}

} // namespace qelvan::terminals
