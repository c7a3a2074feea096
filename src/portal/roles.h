#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace qelvan::db {
class Database;
}

namespace qelvan::portal {

// A row of General.Permissions: a page of the portal (its address in Url)
// or a heading of its menu (no address).
struct Permission {
    qint64 id = 0;
    QString title; // without the portal's leading &nbsp runs
    QString url;
    qint64 parentId = 0;
    int level = 0;
    int order = 0;
    bool showInMenu = false;
};

// Every active permission, in menu order (OrderId, then Id).
QList<Permission> LoadPermissions(db::Database& db);

// The permissions a role grants: its RolePermissions rows, unless its row in
// General.Roles is there and inactive (the seeded grants of role 1 count
// before the role itself is written).
QSet<qint64> GrantedPermissions(db::Database& db, qint64 roleId);

struct Role {
    qint64 id = 0;
    QString title;
    QString code;
    bool active = true;
    QSet<qint64> permissions;
    int holders = 0; // employees with this role (read only)
};

inline constexpr const char* kEmptyRoleTitleMessage = "عنوان سطح دسترسي را وارد کنيد";
inline constexpr const char* kDuplicateRoleTitleMessage = "سطح دسترسي ديگري با اين عنوان وجود دارد";
inline constexpr const char* kUnknownRoleMessage = "سطح دسترسي با اين شناسه وجود ندارد";
inline constexpr const char* kUnknownPermissionMessage = "دسترسي با اين شناسه وجود ندارد";
inline constexpr const char* kRoleInUseMessage
    = "اين سطح دسترسي به %1 نفر از پرسنل داده شده است و حذف نمي شود";

QList<Role> ListRoles(db::Database& db);
std::optional<Role> LoadRole(db::Database& db, qint64 id);
// Inserts (id 0) or updates the role and replaces its permissions, in one
// transaction; returns its id. Throws UserError.
qint64 SaveRole(db::Database& db, const Role& role);
// Refused while an employee holds the role. One transaction.
void DeleteRole(db::Database& db, qint64 id);

} // namespace qelvan::portal
