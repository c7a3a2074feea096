#include "shell/background_job.h"

#include "core/user_error.h"
#include "db/database.h"

#include <QMetaObject>
#include <QThread>

namespace qelvan::shell {

BackgroundJob::BackgroundJob(db::Endpoint endpoint, Work work, QObject* parent)
    : QObject(parent)
    , endpoint_(std::move(endpoint))
    , work_(std::move(work))
{
}

BackgroundJob::~BackgroundJob()
{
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
        } catch (const UserError& e) {
            error = QString::fromStdString(e.fullText());
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        QMetaObject::invokeMethod(
            this,
            [this, then, error] {
                running_ = false;
                if (then && error.isEmpty())
                    then();
                emit finished(error);
            },
            Qt::QueuedConnection);
    });
    thread_->start();
}

} // namespace qelvan::shell
