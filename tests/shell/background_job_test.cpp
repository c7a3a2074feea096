#include "shell/background_job.h"

#include "core/user_error.h"
#include "db/database.h"
#include "support/test_database.h"

#include <QEventLoop>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace qelvan::shell {
namespace {

using testing::EngineTest;

long long Groups(db::Database& db)
{
    QSqlQuery q(db.sql());
    if (!q.exec("SELECT COUNT(*) FROM IOGROUPS") || !q.next())
        throw std::runtime_error("count");
    return q.value(0).toLongLong();
}

// Runs one job to its end on this thread's event loop; returns its error.
QString RunToEnd(const db::Endpoint& endpoint, BackgroundJob::Work work)
{
    BackgroundJob job(endpoint, std::move(work));
    QEventLoop loop;
    QString error = "not finished";
    QObject::connect(&job, &BackgroundJob::finished, &loop, [&](const QString& e) {
        error = e;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    EXPECT_FALSE(job.running());
    return error;
}

class BackgroundJobTest : public EngineTest { };

// A worker that fails in any way ends as a failed job with a Persian
// message; what it wrote inside its transaction is not kept, and the next
// job runs as usual.
TEST_P(BackgroundJobTest, AFailureInTheWorkOrItsContinuationBecomesAFailedJob)
{
    const db::Endpoint endpoint = db::Endpoint::parse(scratch().connectionString());
    db::Database db = scratch().open();
    const long long before = Groups(db);

    struct Case {
        const char* name;
        std::function<void()> inWork; // thrown inside the work's transaction
        std::function<void()> inContinuation; // thrown on the window thread
        QString expected;
    };
    const Case cases[] = {
        {"allocation in the work", [] { throw std::bad_alloc(); }, {}, BackgroundJob::kOutOfMemory},
        {"huge allocation in the work",
            [] {
                // More than any machine gives: operator new throws.
                std::vector<char> huge(static_cast<size_t>(1) << 62);
                huge[0] = 1;
            },
            {}, BackgroundJob::kOutOfMemory},
        {"allocation after the work", {}, [] { throw std::bad_alloc(); }, BackgroundJob::kOutOfMemory},
        {"refusal", [] { throw UserError("رد شد"); }, {}, "رد شد"},
        {"other error", [] { throw std::runtime_error("disk"); }, {},
            QString(BackgroundJob::kUnexpectedFailure) + "\ndisk"},
        {"not an exception class", [] { throw 42; }, {}, BackgroundJob::kUnexpectedFailure},
    };
    for (const Case& c : cases) {
        const QString error = RunToEnd(endpoint,
            [&c](db::Database& worker, const std::atomic<bool>&,
                const BackgroundJob::Progress&) -> std::function<void()> {
                db::Transaction tx(worker);
                worker.exec("INSERT INTO IOGROUPS (GROUPSNAME) VALUES ('نيمه کاره')");
                if (c.inWork)
                    c.inWork();
                tx.commit();
                worker.exec("DELETE FROM IOGROUPS WHERE GROUPSNAME = 'نيمه کاره'");
                return c.inContinuation;
            });
        EXPECT_EQ(error, c.expected) << c.name;
        EXPECT_EQ(Groups(db), before) << c.name;
    }
    bool continued = false;
    EXPECT_EQ(RunToEnd(endpoint,
                  [&](db::Database&, const std::atomic<bool>&, const BackgroundJob::Progress&)
                      -> std::function<void()> { return [&] { continued = true; }; }),
        QString());
    EXPECT_TRUE(continued);
}

QELVAN_INSTANTIATE_ENGINES(BackgroundJobTest);

} // namespace
} // namespace qelvan::shell
