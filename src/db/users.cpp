/*
 * Stores and checks application users in IOUSERS, where each row holds an id, a login name, a
 * password and one flag column per right. Login finds rows by name without regard to case. It
 * accepts either a libsodium password hash or, when the stored value is not a hash, an exact text
 * match; in the second case it replaces the stored text with a fresh hash. readUser expects the
 * query to list id, then name, then the right columns in kRightColumns order, and rightsSelect
 * builds that list.
 */
#include "db/users.h"

#include "core/user_error.h"
#include "db/database.h"

#include <QSqlQuery>

#include <sodium.h>

namespace qelvan::db {

namespace {

// Order matters: a Right's numeric value indexes this array, and readUser maps result column 2+i
// to rights[i].
constexpr std::array<const char*, kRightCount> kRightColumns = {
    "AccessCalender",
    "AccessShift",
    "AccessPersonnel",
    "AccessInOut",
    "AccessMorakhasi",
    "AccessDevice",
    "AccessUsers",
    "AccessBackup",
    "AccessSystem",
    "AccessHoghogh",
    "AccessSMS",
};

void ensureSodium()
{
    // sodium_init returns 1 when already initialised, so only a negative result is a failure and
    // repeated calls do no harm.
    if (sodium_init() < 0)
        throw UserError("خطا در راه اندازي رمزنگاري", "sodium_init failed");
}

QString rightsSelect()
{
    QStringList columns;
    for (const char* c : kRightColumns)
        columns << c;
    return columns.join(", ");
}

AppUser readUser(const QSqlQuery& q)
{
    // Columns: IOUSERID, USERLOGINNAME, then the rights.
    AppUser user;
    user.id = q.value(0).toInt();
    user.loginName = q.value(1).toString();
    for (int i = 0; i < kRightCount; ++i) {
        const QVariant v = q.value(2 + i);
        // A NULL flag reads as no right; any nonzero number grants it.
        user.rights[static_cast<size_t>(i)] = !v.isNull() && v.toInt() != 0;
    }
    return user;
}

bool verify(const QString& stored, const QString& password)
{
    const QByteArray hash = stored.toUtf8();
    const QByteArray typed = password.toUtf8();
    return crypto_pwhash_str_verify(
               hash.constData(), typed.constData(), static_cast<unsigned long long>(typed.size()))
        == 0;
}

bool sameText(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // sodium_memcmp compares buffers of one given length, hence the size check first; its running
    // time does not depend on where the bytes differ.
    return x.size() == y.size()
        && sodium_memcmp(x.constData(), y.constData(), static_cast<size_t>(x.size())) == 0;
}

void storeHash(Database& db, int userId, const QString& password)
{
    QSqlQuery q = db.prepare("UPDATE IOUSERS SET USERPASSWORD = ? WHERE IOUSERID = ?");
    q.addBindValue(HashPassword(password));
    q.addBindValue(userId);
    Database::run(q);
}

} // namespace

const char* RightColumn(Right right)
{
    return kRightColumns[static_cast<size_t>(right)];
}

std::optional<std::array<bool, kRightCount>> ParseRights(const QString& text)
{
    std::array<bool, kRightCount> rights{};
    const QString t = text.trimmed().toLower();
    if (t == "all") {
        rights.fill(true);
        return rights;
    }
    if (t == "none" || t.isEmpty())
        return rights;
    for (QString name : t.split(',', Qt::SkipEmptyParts)) {
        name = name.trimmed();
        // Short names are accepted: "shift, Backup" becomes accessshift and accessbackup, setting
        // flags 1 and 7.
        if (!name.startsWith("access"))
            name = "access" + name;
        bool found = false;
        for (int i = 0; i < kRightCount; ++i) {
            if (name == QString(kRightColumns[static_cast<size_t>(i)]).toLower()) {
                rights[static_cast<size_t>(i)] = true;
                found = true;
            }
        }
        // One unknown name rejects the whole text instead of being skipped.
        if (!found)
            return std::nullopt;
    }
    return rights;
}

QString HashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray typed = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, typed.constData(), static_cast<unsigned long long>(typed.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw UserError("خطا در ذخيره رمز عبور", "out of memory while hashing");
    // The encoded hash is NUL-terminated ASCII text, so Latin-1 reads it exactly.
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith("$argon2id$");
}

AppUser Login(Database& db, const QString& loginName, const QString& password)
{
    ensureSodium();
    // Names compare without case, as the server's collation did.
    QSqlQuery q = db.prepare("SELECT IOUSERID, USERLOGINNAME, " + rightsSelect()
        + ", USERPASSWORD FROM IOUSERS WHERE LOWER(USERLOGINNAME) = LOWER(?) ORDER BY IOUSERID");
    q.addBindValue(loginName.trimmed());
    Database::run(q);
    // Several users may share a name apart from case; the lowest id whose password matches is the
    // one logged in.
    while (q.next()) {
        // The password column comes after id, name and all the rights.
        const QString stored = q.value(2 + kRightCount).toString();
        if (IsPasswordHash(stored)) {
            if (verify(stored, password))
                return readUser(q);
        } else if (!stored.isEmpty() && sameText(stored, password)) {
            AppUser user = readUser(q);
            storeHash(db, user.id, password);
            return user;
        }
    }
    throw UserError(kWrongLoginMessage);
}

bool HasUsers(Database& db)
{
    QSqlQuery q = db.prepare("SELECT COUNT(*) FROM IOUSERS");
    Database::run(q);
    return q.next() && q.value(0).toInt() > 0;
}

std::vector<AppUser> ListUsers(Database& db)
{
    QSqlQuery q
        = db.prepare("SELECT IOUSERID, USERLOGINNAME, " + rightsSelect() + " FROM IOUSERS ORDER BY IOUSERID");
    Database::run(q);
    std::vector<AppUser> users;
    while (q.next())
        users.push_back(readUser(q));
    return users;
}

} // namespace qelvan::db
