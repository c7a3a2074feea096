/*
 * Reads and writes the portal's roles and what each role may open, in the General tables.
 * LoadPermissions and GrantedPermissions answer which pages exist and which a role grants.
 * ListRoles and LoadRole read roles with their grants and holder counts. SaveRole and DeleteRole
 * each work inside one db::Transaction and check their input first, so a refused change throws
 * UserError before commit. A NULL IsActive counts as active for both roles and permissions.
 */
#include "portal/roles.h"

#include "core/user_error.h"
#include "db/database.h"

#include <QSqlQuery>

namespace qelvan::portal {

namespace {

// "&nbsp;" is replaced before "&nbsp" so that no ";" is left behind; "&nbsp;&nbspPay" becomes "
// Pay", then "Pay".
QString cleanTitle(QString title)
{
    // The seeded titles indent with "&nbsp" runs, written without ";".
    title.replace("&nbsp;", " ").replace("&nbsp", " ");
    return title.trimmed();
}

bool flag(const QVariant& v, bool ifNull)
{
    // A NULL column gives the caller's default; any nonzero integer is true.
    return v.isNull() ? ifNull : v.toInt() != 0;
}

void checkRole(db::Database& db, const Role& role)
{
    if (role.title.trimmed().isEmpty())
        throw UserError(kEmptyRoleTitleMessage);
    // Excluding the role's own Id lets an update keep its title; a new role (id 0) is compared
    // with every role.
    QSqlQuery same
        = db.prepare("SELECT COUNT(*) FROM General.Roles WHERE LOWER(Title) = LOWER(?) AND Id <> ?");
    same.addBindValue(role.title.trimmed());
    same.addBindValue(role.id);
    db::Database::run(same);
    if (same.next() && same.value(0).toInt() > 0)
        throw UserError(kDuplicateRoleTitleMessage);
    // LoadPermissions drops inactive rows, so granting an inactive permission is refused as
    // unknown.
    QSet<qint64> known;
    for (const Permission& p : LoadPermissions(db))
        known.insert(p.id);
    for (qint64 id : role.permissions)
        if (!known.contains(id))
            throw UserError(kUnknownPermissionMessage, std::to_string(id));
}

} // namespace

QList<Permission> LoadPermissions(db::Database& db)
{
    QSqlQuery q = db.prepare("SELECT Id, Title, Url, ParentId, Level, OrderId, ShowInMenu, IsActive FROM "
                             "General.Permissions ORDER BY OrderId, Id");
    db::Database::run(q);
    QList<Permission> rows;
    while (q.next()) {
        // IsActive NULL counts as active here, while a NULL ShowInMenu below counts as hidden.
        if (!flag(q.value(7), true))
            continue;
        // Field order follows Permission: id, title, url, parentId, level, order, showInMenu.
        rows.append(
            {q.value(0).toLongLong(), cleanTitle(q.value(1).toString()), q.value(2).toString().trimmed(),
                q.value(3).toLongLong(), q.value(4).toInt(), q.value(5).toInt(), flag(q.value(6), false)});
    }
    return rows;
}

QSet<qint64> GrantedPermissions(db::Database& db, qint64 roleId)
{
    QSet<qint64> granted;
    // Role 0 stands for no role and grants nothing, without a query.
    if (roleId == 0)
        return granted;
    QSqlQuery role = db.prepare("SELECT IsActive FROM General.Roles WHERE Id = ?");
    role.addBindValue(roleId);
    db::Database::run(role);
    // Only an existing, inactive role row empties the grants; a role with no row still reads its
    // RolePermissions.
    if (role.next() && !flag(role.value(0), true))
        return granted;
    // The join drops grants of inactive permissions, matching what LoadPermissions lists.
    QSqlQuery q = db.prepare("SELECT RP.PermissionId FROM General.RolePermissions RP INNER JOIN "
                             "General.Permissions P ON P.Id = RP.PermissionId WHERE RP.RoleId = ? AND "
                             "(P.IsActive IS NULL OR P.IsActive <> 0)");
    q.addBindValue(roleId);
    db::Database::run(q);
    while (q.next())
        granted.insert(q.value(0).toLongLong());
    return granted;
}

QList<Role> ListRoles(db::Database& db)
{
    // holders counts employees in IOPERSONELS whose RoleId is this role.
    QSqlQuery q = db.prepare("SELECT R.Id, R.Title, R.Code, R.IsActive, (SELECT COUNT(*) FROM IOPERSONELS P "
                             "WHERE P.RoleId = R.Id) FROM General.Roles R ORDER BY R.Id");
    db::Database::run(q);
    QList<Role> roles;
    while (q.next())
        roles.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
            flag(q.value(3), true), {}, q.value(4).toInt()});
    // Every grant is read in one query and matched to its role by a linear search; grants of role
    // ids not in General.Roles are dropped.
    QSqlQuery grants = db.prepare("SELECT RoleId, PermissionId FROM General.RolePermissions");
    db::Database::run(grants);
    while (grants.next())
        for (Role& r : roles)
            if (r.id == grants.value(0).toLongLong())
                r.permissions.insert(grants.value(1).toLongLong());
    return roles;
}

std::optional<Role> LoadRole(db::Database& db, qint64 id)
{
    // Reads every role and picks one, so its cost is that of ListRoles; nullopt when the id is
    // absent.
    for (const Role& r : ListRoles(db))
        if (r.id == id)
            return r;
    return std::nullopt;
}

qint64 SaveRole(db::Database& db, const Role& role)
{
    db::Transaction tx(db);
    // The check runs inside the transaction, so the duplicate-title test and the write see the
    // same state.
    checkRole(db, role);
    qint64 id = role.id;
    // Id 0 means a new role; it is inserted with Level 1 and its Id comes back from RETURNING.
    if (id == 0) {
        QSqlQuery insert
            = db.prepare("INSERT INTO General.Roles (Title, Code, Level, IsActive) VALUES (?, ?, 1, "
                         "?) RETURNING Id");
        insert.addBindValue(role.title.trimmed());
        insert.addBindValue(role.code.trimmed());
        insert.addBindValue(role.active ? 1 : 0);
        db::Database::run(insert);
        insert.next();
        id = insert.value(0).toLongLong();
    } else {
        QSqlQuery update
            = db.prepare("UPDATE General.Roles SET Title = ?, Code = ?, IsActive = ? WHERE Id = ?");
        update.addBindValue(role.title.trimmed());
        update.addBindValue(role.code.trimmed());
        update.addBindValue(role.active ? 1 : 0);
        update.addBindValue(id);
        db::Database::run(update);
        // An update that matched no row throws here, before commit.
        if (update.numRowsAffected() == 0)
            throw UserError(kUnknownRoleMessage);
    }
    // Grants are replaced wholesale: all rows of the role are deleted, then the set is inserted
    // again in ascending id order.
    QSqlQuery clear = db.prepare("DELETE FROM General.RolePermissions WHERE RoleId = ?");
    clear.addBindValue(id);
    db::Database::run(clear);
    QSqlQuery grant = db.prepare("INSERT INTO General.RolePermissions (RoleId, PermissionId) VALUES (?, ?)");
    QList<qint64> ids(role.permissions.begin(), role.permissions.end());
    std::sort(ids.begin(), ids.end());
    for (qint64 permission : ids) {
        grant.addBindValue(id);
        grant.addBindValue(permission);
        db::Database::run(grant);
    }
    // Only reached when every step succeeded; any throw above leaves the transaction uncommitted.
    tx.commit();
    return id;
}

void DeleteRole(db::Database& db, qint64 id)
{
    db::Transaction tx(db);
    const std::optional<Role> role = LoadRole(db, id);
    if (!role)
        throw UserError(kUnknownRoleMessage);
    // Refused while any employee holds the role; the message carries the count through %1.
    if (role->holders > 0)
        throw UserError(QString(kRoleInUseMessage).arg(role->holders).toStdString());
    // Grants go before the role row, so no RolePermissions row is left pointing at a deleted role.
    for (const char* statement :
        {"DELETE FROM General.RolePermissions WHERE RoleId = ?", "DELETE FROM General.Roles WHERE Id = ?"}) {
        QSqlQuery q = db.prepare(statement);
        q.addBindValue(id);
        db::Database::run(q);
    }
    tx.commit();
}

} // namespace qelvan::portal
