/*
 * Runs a Work function on its own QThread with a freshly opened connection. The continuation it
 * returns is queued back to this object's thread, where it runs and finished is emitted with an
 * empty text or an error.
 */
#include "shell/background_job.h"

#include "core/user_error.h"
#include "db/database.h"

#include <QMetaObject>
#include <QThread>

#include <exception>
#include <new>

namespace qelvan::shell {

namespace {

// Turns the caught exception into shown text: a UserError's full text, the out-of-memory message,
// the unexpected-failure message plus what() for other standard exceptions, and that message alone
// for anything else.
QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const UserError& e) {
        return QString::fromStdString(e.fullText());
    } catch (const std::bad_alloc&) {
        return BackgroundJob::kOutOfMemory;
    } catch (const std::exception& e) {
        return QString(BackgroundJob::kUnexpectedFailure) + "\n" + QString::fromUtf8(e.what());
    } catch (...) {
        return BackgroundJob::kUnexpectedFailure;
    }
}

} // namespace

BackgroundJob::BackgroundJob(db::Endpoint endpoint, Work work, QObject* parent)
    : QObject(parent)
    , endpoint_(std::move(endpoint))
    , work_(std::move(work))
{
}

BackgroundJob::~BackgroundJob()
{
    // Sets the stop flag and waits for the thread to end, so the worker lambda never outlives this
    // object.
    if (thread_) {
        stop_ = true;
        thread_->wait();
        delete thread_;
    }
}

void BackgroundJob::start()
{
    running_ = true;
    stop_ = false;
    thread_ = QThread::create([this] {
        std::function<void()> then;
        QString error;
        try {
            db::Database db = db::Database::open(endpoint_);
            then = work_(
                db, stop_, [this](int percent, const QString& status) { emit progressed(percent, status); });
        } catch (...) {
            // The worker's connection and everything the work held are gone
            // by now: the window stays and shows why.
            then = nullptr;
            error = failureText(std::current_exception());
        }
        // The continuation and error are copied into the queued call, which runs on this object's
        // thread. A continuation that throws is reported the same way as work that failed.
        QMetaObject::invokeMethod(
            this,
            [this, then, error] {
                running_ = false;
                QString failure = error;
                if (then && failure.isEmpty()) {
                    try {
                        then();
                    } catch (...) {
                        failure = failureText(std::current_exception());
                    }
                }
                emit finished(failure);
            },
            Qt::QueuedConnection);
    });
    thread_->start();
}

} // namespace qelvan::shell
