#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace qelvan::db {

class Database;

// The eleven rights of an application user, in the order of their columns.
enum class Right {
    Calender,
    Shift,
    Personnel,
    InOut,
    Morakhasi,
    Device,
    Users,
    Backup,
    System,
    Hoghogh,
    SMS,
};
inline constexpr int kRightCount = 11;

// Column of IOUSERS that holds a right.
const char* RightColumn(Right right);
// Parses "all", "none" or a comma-separated list of right names (the column
// name with or without "Access", any case); empty on an unknown name.
std::optional<std::array<bool, kRightCount>> ParseRights(const QString& text);

struct AppUser {
    int id = 0;
    QString loginName;
    std::array<bool, kRightCount> rights{}; // a NULL right is false

    bool has(Right right) const { return rights[static_cast<size_t>(right)]; }
};

inline constexpr const char* kWrongLoginMessage = "نام کاربر يا رمز عبور اشتباه است";
inline constexpr const char* kDuplicateUserMessage = "نام کاربري تکراري است";
inline constexpr const char* kUnknownUserMessage = "کاربري با اين نام وجود ندارد";
inline constexpr const char* kEmptyPasswordMessage = "رمز عبور نمي تواند خالي باشد";

// Argon2id, in the self-describing text form of libsodium.
QString HashPassword(const QString& password);
// True when the stored form is a hash this program wrote.
bool IsPasswordHash(const QString& stored);

// The user with this name and password, or UserError(kWrongLoginMessage).
// A password still stored as typed (a migrated database) is accepted once and
// replaced by its hash.
AppUser Login(Database& db, const QString& loginName, const QString& password);

bool HasUsers(Database& db);
std::vector<AppUser> ListUsers(Database& db);

} // namespace qelvan::db
