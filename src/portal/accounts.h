#pragma once

#include <QString>

#include <optional>

namespace qelvan::db {
class Database;
}

namespace qelvan::portal {

// An employee as the portal knows them, read afresh on every request so that
// a change of role, activity or leaving date counts at once.
struct Account {
    int personId = 0;
    QString code; // PERSONELSCODE, the card number
    QString fullName; // first name, a space, last name
    QString userName;
    qint64 roleId = 0; // 0: none
    bool active = false; // IsActive set and no leaving date
};

inline constexpr const char* kWrongSignInMessage = "نام کاربري يا کلمه عبور اشتباه است";
inline constexpr const char* kNoPasswordMessage
    = "براي شما کلمه عبور تعيين نشده است؛ از کارگزيني بخواهيد رمز پيش فرض را ثبت کند";
inline constexpr const char* kShortPasswordMessage = "کلمه عبور تازه بايد دست کم 8 نويسه باشد";
inline constexpr const char* kPasswordsDifferMessage = "کلمه عبور تازه و تکرار آن يکي نيستند";
inline constexpr const char* kSameAsDefaultMessage = "کلمه عبور تازه نبايد همان رمز پيش فرض باشد";
inline constexpr const char* kWrongCurrentPasswordMessage = "کلمه عبور فعلي اشتباه است";
inline constexpr const char* kUnknownCodeMessage = "کارمندي با اين کد پرسنلي وجود ندارد";
inline constexpr int kMinPasswordLength = 8;

std::optional<Account> LoadAccount(db::Database& db, int personId);

struct SignInResult {
    Account account;
    // The password is the organisation's default: it must be changed first.
    bool mustChangePassword = false;
};

// Signs in by IOPERSONELS.Username (any case), for an active employee who
// has not left, against the Argon2id hash in Password. Every refusal that
// could tell whether a name exists reads kWrongSignInMessage. Throws UserError.
SignInResult SignIn(db::Database& db, const QString& userName, const QString& password);

// The employee's own change: the current password, then the new one twice.
// One transaction. Throws UserError.
void ChangePassword(
    db::Database& db, int personId, const QString& current, const QString& fresh, const QString& repeated);

// The clerk's jobs on an employee found by personnel code: a chosen password
// (checked like a change), or the organisation's default, to be changed at
// the first sign-in (what the personnel window's "پيش فرض" writes).
void SetEmployeePassword(db::Database& db, const QString& personnelCode, const QString& password);
void ResetEmployeePassword(db::Database& db, const QString& personnelCode);
// The portal fields of the personnel window: the user name (unique among
// employees, any case; empty clears it) and the role (0 clears it).
inline constexpr const char* kDuplicateUserNameMessage = "اين نام کاربري به کارمند ديگري داده شده است";
inline constexpr const char* kLongUserNameMessage = "نام کاربري بيش از 50 نويسه است";
void SetEmployeeUserName(db::Database& db, const QString& personnelCode, const QString& userName);
void SetEmployeeRole(db::Database& db, const QString& personnelCode, qint64 roleId);

} // namespace qelvan::portal
