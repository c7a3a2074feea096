/*
 * Keeps the program's users in IOUSERS through a TableService. usersTable names the login,
 * password and one column per right, and check validates and rewrites each record before it is
 * stored. The free functions load or build a record, change it and save it through a fresh
 * UserService. Passwords arrive as two typed copies and are stored as a hash; an empty pair keeps
 * the stored hash.
 */
#include "masterdata/users.h"

#include "db/database.h"

#include <QSqlQuery>

namespace qelvan::masterdata {

namespace {

services::StoredTable usersTable()
{
    // IOUSERID is both the key and the sort column; right columns are appended by index from 0 to
    // kRightCount - 1, so their order follows the Right enumeration.
    services::StoredTable t{"IOUSERS", "IOUSERID", {"USERLOGINNAME", "USERPASSWORD"}, "IOUSERID"};
    for (int i = 0; i < db::kRightCount; ++i)
        t.columns << db::RightColumn(static_cast<db::Right>(i));
    return t;
}

} // namespace

UserService::UserService(db::Database& db)
    : services::TableService(db, usersTable())
{
}

services::Record UserService::record(
    const QString& loginName, const QString& password, const std::array<bool, db::kRightCount>& rights)
{
    // Both typed fields get the same password so that check's equality test passes; each right
    // becomes 1 or 0.
    services::Record r{{"USERLOGINNAME", loginName}, {kPasswordField, password}, {kRepeatField, password}};
    for (int i = 0; i < db::kRightCount; ++i)
        r.insert(db::RightColumn(static_cast<db::Right>(i)), rights[static_cast<size_t>(i)] ? 1 : 0);
    return r;
}

services::Record UserService::find(const QString& loginName) const
{
    // Loads every row and compares case-insensitively with the trimmed argument, so " Admin "
    // finds "admin"; the first match wins.
    for (const services::Record& r : load())
        if (r.value("USERLOGINNAME").toString().compare(loginName.trimmed(), Qt::CaseInsensitive) == 0)
            return r;
    throw UserError(db::kUnknownUserMessage, loginName.toStdString());
}

void UserService::check(services::Record& record, bool isNew)
{
    const QString name = record.value("USERLOGINNAME").toString().trimmed();
    if (name.isEmpty())
        throw UserError(kNoUserNameMessage);
    const QString first = record.value(kPasswordField).toString();
    const QString second = record.value(kRepeatField).toString();
    // This test runs before the empty-password test, so one empty and one filled copy counts as a
    // mismatch, not a missing password.
    if (first != second)
        throw services::UndoingRefusal(kPasswordMismatchMessage);
    // Only a new user must have a password; an existing user with both copies empty reaches the
    // branch below that keeps the stored hash.
    if (isNew && first.isEmpty())
        throw UserError(db::kEmptyPasswordMessage);
    QSqlQuery q = database().prepare(
        "SELECT COUNT(*) FROM IOUSERS WHERE LOWER(USERLOGINNAME) = LOWER(?) AND IOUSERID <> ?");
    q.addBindValue(name);
    // A new record binds -1 as the excluded key, so every existing row counts; an edit excludes
    // the user's own row, so it can keep its name.
    q.addBindValue(isNew ? -1 : record.value("IOUSERID").toInt());
    db::Database::run(q);
    if (q.next() && q.value(0).toInt() > 0)
        throw UserError(db::kDuplicateUserMessage);
    // The trimmed name replaces the typed one in what is stored.
    record.insert("USERLOGINNAME", name);
    if (!first.isEmpty()) {
        record.insert("USERPASSWORD", db::HashPassword(first));
    } else {
        // Keep what is stored, whatever the caller's copy holds.
        QSqlQuery stored = database().prepare("SELECT USERPASSWORD FROM IOUSERS WHERE IOUSERID = ?");
        stored.addBindValue(record.value("IOUSERID"));
        db::Database::run(stored);
        record.insert("USERPASSWORD", stored.next() ? stored.value(0) : QVariant());
    }
}

int AddUser(db::Database& db, const QString& loginName, const QString& password,
    const std::array<bool, db::kRightCount>& rights)
{
    UserService users(db);
    services::Record r = UserService::record(loginName, password, rights);
    // Saving with isNew true returns the new key, converted here to int.
    return users.save(r, true).toInt();
}

void SetPassword(db::Database& db, const QString& loginName, const QString& password)
{
    // Checked here because check only demands a password for new users; without this, an empty
    // password would leave the old hash in place.
    if (password.isEmpty())
        throw UserError(db::kEmptyPasswordMessage);
    UserService users(db);
    services::Record r = users.find(loginName);
    r.insert(kPasswordField, password);
    r.insert(kRepeatField, password);
    users.save(r, false);
}

void SetRights(db::Database& db, const QString& loginName, const std::array<bool, db::kRightCount>& rights)
{
    UserService users(db);
    services::Record r = users.find(loginName);
    for (int i = 0; i < db::kRightCount; ++i)
        r.insert(db::RightColumn(static_cast<db::Right>(i)), rights[static_cast<size_t>(i)] ? 1 : 0);
    users.save(r, false);
}

void RemoveUser(db::Database& db, const QString& loginName)
{
    UserService users(db);
    // find throws for an unknown name before any removal is attempted.
    users.remove(users.find(loginName).value("IOUSERID"));
}

} // namespace qelvan::masterdata
