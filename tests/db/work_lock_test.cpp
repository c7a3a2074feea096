// Runs of one kind wait for each other across connections, and give up with
// the user's message after the wait they were given.

#include "db/work_lock.h"

#include "core/user_error.h"
#include "db/database.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

namespace qelvan::db {
namespace {

using namespace std::chrono_literals;
using testing::EngineTest;

class WorkLockTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        first_ = std::make_unique<Database>(scratch().open());
        second_ = std::make_unique<Database>(first_->openAnother());
    }
    Database& first() { return *first_; }
    Database& second() { return *second_; }

    // Tries the lock on the second connection in a transaction of its own.
    bool secondTakes(WorkLock lock, std::chrono::milliseconds wait = 300ms)
    {
        Transaction tx(second());
        try {
            TakeWorkLock(second(), lock, wait);
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), kWorkInProgress);
            return false;
        }
        tx.commit();
        return true;
    }

private:
    std::unique_ptr<Database> first_;
    std::unique_ptr<Database> second_;
};

TEST_P(WorkLockTest, ASecondHolderWaitsTheGivenTimeAndIsRefused)
{
    Transaction tx(first());
    TakeWorkLock(first(), WorkLock::PunchImport);
    TakeWorkLock(first(), WorkLock::PunchImport); // held already: at once

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(secondTakes(WorkLock::PunchImport, 400ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms); // it waited rather than gave up
    tx.commit();
}

TEST_P(WorkLockTest, IsLetGoWhenTheTransactionEnds)
{
    for (const bool commit : {true, false}) {
        {
            Transaction tx(first());
            TakeWorkLock(first(), WorkLock::Calculation);
            EXPECT_FALSE(secondTakes(WorkLock::Calculation, 50ms));
            if (commit)
                tx.commit();
        }
        EXPECT_TRUE(secondTakes(WorkLock::Calculation)) << (commit ? "after commit" : "after rollback");
    }
}

TEST_P(WorkLockTest, AWaitingHolderGetsItOnceTheFirstCommits)
{
    Transaction tx(first());
    TakeWorkLock(first(), WorkLock::PunchImport);
    const QString connection = scratch().connectionString();
    // The waiter needs a connection of its own thread.
    auto waiter = std::async(std::launch::async, [connection] {
        Database db = Database::open(connection);
        Transaction wait(db);
        TakeWorkLock(db, WorkLock::PunchImport, 20s);
        db.exec(
            "INSERT INTO IOFILERECORD (CARDNO, IOSDATE, IOTIME) VALUES ('00000002', '1403/01/01', '09:00')");
        wait.commit();
    });
    EXPECT_EQ(waiter.wait_for(300ms), std::future_status::timeout);
    first().exec(
        "INSERT INTO IOFILERECORD (CARDNO, IOSDATE, IOTIME) VALUES ('00000001', '1403/01/01', '08:00')");
    tx.commit();
    ASSERT_EQ(waiter.wait_for(20s), std::future_status::ready);
    waiter.get(); // rethrows what the waiter hit

    QSqlQuery q(first().sql());
    ASSERT_TRUE(q.exec("SELECT CARDNO FROM IOFILERECORD ORDER BY FILERECORDID"));
    QStringList order;
    while (q.next())
        order << q.value(0).toString();
    EXPECT_EQ(order, (QStringList{"00000001", "00000002"}));
}

TEST_P(WorkLockTest, KindsAreSeparateWhereTheEngineCanKeepThemApart)
{
    Transaction tx(first());
    TakeWorkLock(first(), WorkLock::Calculation);
    // SQLite has a single writer: there every run waits for the holder.
    const bool separate = GetParam() == testing::TestEngine::PostgreSQL;
    EXPECT_EQ(secondTakes(WorkLock::PunchImport, 50ms), separate);
    tx.commit();
}

TEST_P(WorkLockTest, IsTakenOnlyInsideATransaction)
{
    EXPECT_THROW(TakeWorkLock(first(), WorkLock::Calculation), std::logic_error);
}

QELVAN_INSTANTIATE_ENGINES(WorkLockTest);

} // namespace
} // namespace qelvan::db
