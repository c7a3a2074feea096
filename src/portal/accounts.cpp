/*
 * Manages portal accounts stored on IOPERSONELS rows. Sign-in and password checks verify libsodium
 * password-hash strings. The organisation's default password is stored as a hash and copied
 * verbatim into a row on reset, which is how sign-in recognises a password that must be changed.
 * Each clerk operation finds the employee by a zero-padded personnel code and runs inside its own
 * db::Transaction, committing only after every check has passed.
 */
#include "portal/accounts.h"

#include "core/user_error.h"
#include "db/database.h"
#include "db/employment.h"
#include "db/users.h"
#include "masterdata/organisation_settings.h"

#include <QSqlQuery>

#include <sodium.h>

namespace qelvan::portal {

namespace {

// The column order is fixed: readAccount reads columns 0 to 7 by index, and SignIn reads column 8,
// the password, itself.
constexpr const char* kAccountColumns = "PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES, "
                                        "Username, RoleId, IsActive, PERSONELSTARIKHTARK, Password";

Account readAccount(const QSqlQuery& q)
{
    Account a;
    a.personId = q.value(0).toInt();
    a.code = q.value(1).toString().trimmed();
    // Trimming the joined name means a missing first or last name leaves no stray space.
    a.fullName = (q.value(2).toString().trimmed() + " " + q.value(3).toString().trimmed()).trimmed();
    a.userName = q.value(4).toString();
    a.roleId = q.value(5).isNull() ? 0 : q.value(5).toLongLong();
    // A null IsActive counts as active; the account is active only if db::StillEmployed also
    // accepts the leaving-date column.
    a.active = (q.value(6).isNull() || q.value(6).toInt() != 0) && db::StillEmployed(q.value(7));
    return a;
}

bool verify(const QString& stored, const QString& password)
{
    // A stored value that is not a password hash, such as an empty column, never verifies and is
    // never passed to libsodium.
    if (!db::IsPasswordHash(stored))
        return false;
    const QByteArray hash = stored.toUtf8();
    const QByteArray typed = password.toUtf8();
    // crypto_pwhash_str_verify returns 0 only when the typed UTF-8 bytes match the hash string.
    return crypto_pwhash_str_verify(
               hash.constData(), typed.constData(), static_cast<unsigned long long>(typed.size()))
        == 0;
}

// A password the organisation hands out is to be replaced at once: the row
// holds the default's own hash, as "پيش فرض" copies it. (A chosen password
// can never be the default: SetEmployeePassword and ChangePassword refuse it.)
bool isDefault(db::Database& db, const QString& stored)
{
    const QString defaultHash = masterdata::PortalDefaultPassword(db);
    return !defaultHash.isEmpty() && stored == defaultHash;
}

void checkNewPassword(db::Database& db, const QString& fresh, const QString& repeated)
{
    // The rules are checked in order, so the first one broken is the one reported: length (in
    // QString characters), then the repeat, then the default.
    if (fresh.size() < kMinPasswordLength)
        throw UserError(kShortPasswordMessage);
    if (fresh != repeated)
        throw UserError(kPasswordsDifferMessage);
    const QString defaultHash = masterdata::PortalDefaultPassword(db);
    // The default is stored only as a hash, so the new password is verified against it rather than
    // compared as text.
    if (!defaultHash.isEmpty() && verify(defaultHash, fresh))
        throw UserError(kSameAsDefaultMessage);
}

void storePassword(db::Database& db, int personId, const QString& stored)
{
    QSqlQuery q = db.prepare("UPDATE IOPERSONELS SET Password = ? WHERE PERSONELSID = ?");
    q.addBindValue(stored);
    q.addBindValue(personId);
    db::Database::run(q);
}

int personOfCode(db::Database& db, const QString& code)
{
    // Codes are stored padded to eight characters.
    const QString padded = QString("00000000" + code.trimmed()).right(8);
    QSqlQuery q
        = db.prepare("SELECT PERSONELSID FROM IOPERSONELS WHERE PERSONELSCODE = ? ORDER BY PERSONELSID");
    q.addBindValue(padded);
    db::Database::run(q);
    // When several rows share a code, ORDER BY means the lowest PERSONELSID is used.
    if (!q.next())
        throw UserError(kUnknownCodeMessage, code.toStdString());
    return q.value(0).toInt();
}

} // namespace

std::optional<Account> LoadAccount(db::Database& db, int personId)
{
    QSqlQuery q
        = db.prepare(QString("SELECT %1 FROM IOPERSONELS WHERE PERSONELSID = ?").arg(kAccountColumns));
    q.addBindValue(personId);
    db::Database::run(q);
    // An unknown id gives nullopt instead of throwing.
    if (!q.next())
        return std::nullopt;
    return readAccount(q);
}

SignInResult SignIn(db::Database& db, const QString& userName, const QString& password)
{
    const QString name = userName.trimmed();
    // Empty input gets the same message as a wrong password.
    if (name.isEmpty() || password.isEmpty())
        throw UserError(kWrongSignInMessage);
    QSqlQuery q = db.prepare(QString("SELECT %1 FROM IOPERSONELS WHERE LOWER(Username) = LOWER(?) ORDER BY "
                                     "PERSONELSID")
                                 .arg(kAccountColumns));
    q.addBindValue(name);
    db::Database::run(q);
    bool withoutPassword = false;
    while (q.next()) {
        const Account account = readAccount(q);
        const QString stored = q.value(8).toString();
        // Inactive rows are skipped before their password is examined, so they never set
        // withoutPassword.
        if (!account.active)
            continue;
        if (!db::IsPasswordHash(stored)) {
            withoutPassword = true;
            continue;
        }
        // Rows are tried in id order, and the first active row whose hash matches wins, even when
        // user names differ only by case.
        if (verify(stored, password))
            return {account, isDefault(db, stored)};
    }
    // Only an active employee with the right name learns that no password is set.
    throw UserError(withoutPassword ? kNoPasswordMessage : kWrongSignInMessage);
}

void ChangePassword(
    db::Database& db, int personId, const QString& current, const QString& fresh, const QString& repeated)
{
    db::Transaction tx(db);
    QSqlQuery q = db.prepare("SELECT Password FROM IOPERSONELS WHERE PERSONELSID = ?");
    q.addBindValue(personId);
    db::Database::run(q);
    // A missing row is reported as a wrong current password.
    if (!q.next() || !verify(q.value(0).toString(), current))
        throw UserError(kWrongCurrentPasswordMessage);
    checkNewPassword(db, fresh, repeated);
    storePassword(db, personId, db::HashPassword(fresh));
    tx.commit();
}

void SetEmployeePassword(db::Database& db, const QString& personnelCode, const QString& password)
{
    db::Transaction tx(db);
    const int person = personOfCode(db, personnelCode);
    // The password is passed twice, so the repeat check always passes; only length and the default
    // are enforced here.
    checkNewPassword(db, password, password);
    storePassword(db, person, db::HashPassword(password));
    tx.commit();
}

void ResetEmployeePassword(db::Database& db, const QString& personnelCode)
{
    db::Transaction tx(db);
    const int person = personOfCode(db, personnelCode);
    const QString defaultHash = masterdata::PortalDefaultPassword(db);
    if (defaultHash.isEmpty())
        throw UserError(masterdata::kPortalPasswordUnsetHint);
    // The hash itself is copied, not re-hashed, so isDefault's string comparison detects it at the
    // next sign-in.
    storePassword(db, person, defaultHash);
    tx.commit();
}

void SetEmployeeUserName(db::Database& db, const QString& personnelCode, const QString& userName)
{
    db::Transaction tx(db);
    const int person = personOfCode(db, personnelCode);
    const QString name = userName.trimmed();
    // The limit is checked after trimming; a name of 50 characters is still accepted.
    if (name.size() > 50)
        throw UserError(kLongUserNameMessage);
    if (!name.isEmpty()) {
        // Uniqueness ignores case and the employee's own row, so renaming "Ali" to "ali" is
        // allowed.
        QSqlQuery same = db.prepare(
            "SELECT COUNT(*) FROM IOPERSONELS WHERE LOWER(Username) = LOWER(?) AND PERSONELSID <> ?");
        same.addBindValue(name);
        same.addBindValue(person);
        db::Database::run(same);
        if (same.next() && same.value(0).toInt() > 0)
            throw UserError(kDuplicateUserNameMessage);
    }
    QSqlQuery q = db.prepare("UPDATE IOPERSONELS SET Username = ? WHERE PERSONELSID = ?");
    // An empty name is stored as a typed null, not an empty string, so it cannot collide with
    // anyone in the uniqueness check.
    q.addBindValue(name.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(name));
    q.addBindValue(person);
    db::Database::run(q);
    tx.commit();
}

void SetEmployeeRole(db::Database& db, const QString& personnelCode, qint64 roleId)
{
    db::Transaction tx(db);
    const int person = personOfCode(db, personnelCode);
    if (roleId != 0) {
        QSqlQuery role
            = db.prepare("SELECT (SELECT COUNT(*) FROM General.Roles WHERE Id = ?) + (SELECT COUNT(*) "
                         "FROM General.RolePermissions WHERE RoleId = ?)");
        role.addBindValue(roleId);
        role.addBindValue(roleId);
        db::Database::run(role);
        if (!role.next() || role.value(0).toInt() == 0)
            throw UserError("سطح دسترسي با اين شناسه وجود ندارد");
    }
    QSqlQuery q = db.prepare("UPDATE IOPERSONELS SET RoleId = ? WHERE PERSONELSID = ?");
    q.addBindValue(roleId == 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(roleId));
    q.addBindValue(person);
    db::Database::run(q);
    tx.commit();
}

} // namespace qelvan::portal
