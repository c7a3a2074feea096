#pragma once

#include "db/users.h"
#include "services/table_service.h"

namespace qelvan::masterdata {

inline constexpr const char* kNoUserNameMessage = "نام کاربري را وارد نماييد";
inline constexpr const char* kPasswordMismatchMessage = "رمز عبور مجدد صحيح نمي باشد";

// The fields of a user's record besides the stored columns: the password as
// typed twice. Both empty keep a user's password.
inline constexpr const char* kPasswordField = "Password1";
inline constexpr const char* kRepeatField = "Password2";

// The users of the program with their eleven rights. The stored password is
// a hash; a record carries the new password typed twice, never the old one.
class UserService : public services::TableService {
public:
    explicit UserService(db::Database& db);

    // A record of a user with the password typed twice.
    static services::Record record(
        const QString& loginName, const QString& password, const std::array<bool, db::kRightCount>& rights);
    // The stored row of the user with this name (any case); kUnknownUserMessage.
    services::Record find(const QString& loginName) const;

protected:
    // In order: a name, the two passwords equal (else the change is undone),
    // a password for a new user, a name no other user has (any case).
    void check(services::Record& record, bool isNew) override;
};

// Through the service: a new user, a new password, new rights, a removal.
int AddUser(db::Database& db, const QString& loginName, const QString& password,
    const std::array<bool, db::kRightCount>& rights);
void SetPassword(db::Database& db, const QString& loginName, const QString& password);
void SetRights(db::Database& db, const QString& loginName, const std::array<bool, db::kRightCount>& rights);
void RemoveUser(db::Database& db, const QString& loginName);

} // namespace qelvan::masterdata
