/*
 * Per-engine tests of UserService and the user functions next to it. outcomeOf reduces any
 * UserError to its message plus whether it was an UndoingRefusal, so a single case table can check
 * both. One test runs refusals in a fixed order; the other checks that an edit with empty password
 * boxes keeps the old password and that rights are replaced.
 */
#include "masterdata/users.h"

#include "core/user_error.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace qelvan::masterdata {
namespace {

using testing::EngineTest;

class UserServiceTest : public EngineTest { };

// message is "no error" when the action throws nothing.
struct Outcome {
    std::string message;
    bool undone = false;
};

template <typename Action> Outcome outcomeOf(Action&& action)
{
    try {
        action();
    } catch (const services::UndoingRefusal& e) {
        return {e.message(), true};
    } catch (const UserError& e) {
        return {e.message(), false};
    }
    return {"no error", false};
}

TEST_P(UserServiceTest, RefusesBadInputInOrderWithItsMessage)
{
    db::Database db = scratch().open();
    AddUser(db, "admin", "x", {});
    EXPECT_TRUE(db::HasUsers(db));
    UserService users(db);
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        const char* message;
        bool undone;
    };
    // Blank names win over mismatched passwords. A mismatch is the only refusal expected as
    // undoing. Duplicate names match without regard to case or surrounding spaces.
    const Case cases[] = {
        {"  ", "a", "b", kNoUserNameMessage, false}, // the name comes first
        {"clerk", "a", "b", kPasswordMismatchMessage, true},
        {"clerk", "", "", db::kEmptyPasswordMessage, false},
        {"ADMIN", "y", "y", db::kDuplicateUserMessage, false}, // names compare without case
        {" admin ", "y", "y", db::kDuplicateUserMessage, false},
    };
    for (const Case& c : cases) {
        services::Record r{{"USERLOGINNAME", c.name}, {kPasswordField, c.first}, {kRepeatField, c.second}};
        const Outcome o = outcomeOf([&] { users.save(r, true); });
        EXPECT_EQ(o.message, c.message) << c.name << "/" << c.first << "/" << c.second;
        EXPECT_EQ(o.undone, c.undone) << c.name;
    }
    // None of the refused saves added a user beside admin.
    EXPECT_EQ(db::ListUsers(db).size(), 1u);
    EXPECT_EQ(outcomeOf([&] { SetPassword(db, "ghost", "z"); }).message, db::kUnknownUserMessage);
}

TEST_P(UserServiceTest, AnEditWithEmptyBoxesKeepsThePasswordAndChangesTheRights)
{
    db::Database db = scratch().open();
    AddUser(db, "clerk", "Pass-1402", *db::ParseRights("InOut"));
    // Rights are looked up by the name in upper case and replaced, so InOut is gone.
    SetRights(db, "CLERK", *db::ParseRights("SMS,Users"));
    const db::AppUser clerk = db::Login(db, "clerk", "Pass-1402");
    EXPECT_TRUE(clerk.has(db::Right::SMS));
    EXPECT_TRUE(clerk.has(db::Right::Users));
    EXPECT_FALSE(clerk.has(db::Right::InOut));

    // A caller's stale copy of the stored column changes nothing.
    UserService users(db);
    // find returns the stored password column; changing it and saving with empty boxes must still
    // leave the old password valid.
    services::Record r = users.find("clerk");
    r.insert("USERPASSWORD", "plain");
    users.save(r, false);
    EXPECT_EQ(db::Login(db, "clerk", "Pass-1402").id, clerk.id);

    RemoveUser(db, "clerk");
    EXPECT_TRUE(db::ListUsers(db).empty());
}

QELVAN_INSTANTIATE_ENGINES(UserServiceTest);

} // namespace
} // namespace qelvan::masterdata
