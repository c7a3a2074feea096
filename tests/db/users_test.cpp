/*
 * Checks login and stored passwords on each engine that EngineTest runs. Users are added with
 * masterdata::AddUser and SetPassword, and Login must accept only the right name and password;
 * every refusal gives the same kWrongLoginMessage. Passwords are stored as hashes, and a plain
 * password found in the table is accepted once and then replaced by a hash. ParseRights is checked
 * without a database.
 */
#include "db/users.h"

#include "core/user_error.h"
#include "masterdata/users.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qelvan::db {
namespace {

using masterdata::AddUser;
using masterdata::SetPassword;
using testing::EngineTest;

class UsersTest : public EngineTest { };

// Builds an array indexed by the Right enum, with only the listed rights set to true.
std::array<bool, kRightCount> rightsOf(std::initializer_list<Right> granted)
{
    std::array<bool, kRightCount> rights{};
    for (Right r : granted)
        rights[static_cast<size_t>(r)] = true;
    return rights;
}

// Fails the test if Login accepts. A refusal must carry kWrongLoginMessage, so a wrong password
// and an unknown name cannot be told apart.
void expectRefused(Database& db, const QString& name, const QString& password)
{
    try {
        Login(db, name, password);
        ADD_FAILURE() << "accepted " << name.toStdString();
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), kWrongLoginMessage);
    }
}

TEST_P(UsersTest, LoginAcceptsTheRightPasswordOnly)
{
    Database db = scratch().open();
    AddUser(db, "clerk", "Pass-1402", rightsOf({Right::InOut, Right::SMS}));
    const AppUser user = Login(db, "Clerk", "Pass-1402"); // names compare without case
    EXPECT_EQ(user.loginName, "clerk");
    EXPECT_TRUE(user.has(Right::InOut));
    EXPECT_TRUE(user.has(Right::SMS));
    EXPECT_FALSE(user.has(Right::Users));
    // The password is compared with its case: the lower-case form is refused.
    expectRefused(db, "clerk", "pass-1402");
    expectRefused(db, "clerk", "");
    expectRefused(db, "nobody", "Pass-1402");
}

TEST_P(UsersTest, NoPasswordIsReadableInTheDatabase)
{
    Database db = scratch().open();
    AddUser(db, "admin", "s3cret-word", rightsOf({}));
    // After SetPassword the stored value is a hash of the new password; the old one no longer logs
    // in.
    SetPassword(db, "admin", "another-s3cret");
    QSqlQuery q(db.sql());
    ASSERT_TRUE(q.exec("SELECT USERPASSWORD FROM IOUSERS"));
    ASSERT_TRUE(q.next());
    const QString stored = q.value(0).toString();
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains("s3cret"));
    expectRefused(db, "admin", "s3cret-word");
    EXPECT_EQ(Login(db, "admin", "another-s3cret").loginName, "admin");
}

TEST_P(UsersTest, APlainPasswordOfAnOlderDatabaseIsAcceptedOnceAndHashed)
{
    Database db = scratch().open();
    // The password is stored as plain text, as an older table would hold it.
    db.exec("INSERT INTO IOUSERS (USERLOGINNAME, USERPASSWORD, AccessUsers) VALUES ('old', '1234', NULL)");
    // A wrong password is refused even when the stored value is plain text.
    expectRefused(db, "old", "12345");
    const AppUser user = Login(db, "old", "1234");
    EXPECT_FALSE(user.has(Right::Users)); // NULL counts as false
    QSqlQuery q(db.sql());
    ASSERT_TRUE(q.exec("SELECT USERPASSWORD FROM IOUSERS WHERE USERLOGINNAME = 'old'"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(IsPasswordHash(q.value(0).toString()));
    // The second login checks against the new hash and finds the same row.
    EXPECT_EQ(Login(db, "old", "1234").id, user.id);
}

TEST(Rights, ParsesNamesAllAndNone)
{
    // "all" sets every right and "none" sets none.
    const auto all = ParseRights("all");
    ASSERT_TRUE(all);
    EXPECT_EQ(std::count(all->begin(), all->end(), true), kRightCount);
    const auto none = ParseRights("none");
    ASSERT_TRUE(none);
    EXPECT_EQ(std::count(none->begin(), none->end(), true), 0);
    // Names are split at commas, with surrounding spaces ignored; "accessSMS" is read as the SMS
    // right.
    const auto some = ParseRights("Users, accessSMS");
    ASSERT_TRUE(some);
    EXPECT_TRUE((*some)[static_cast<size_t>(Right::Users)]);
    EXPECT_TRUE((*some)[static_cast<size_t>(Right::SMS)]);
    EXPECT_EQ(std::count(some->begin(), some->end(), true), 2);
    // One unknown name makes the whole parse fail, instead of skipping that name.
    EXPECT_FALSE(ParseRights("Users,Everything"));
}

QELVAN_INSTANTIATE_ENGINES(UsersTest);

} // namespace
} // namespace qelvan::db
