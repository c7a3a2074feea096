#pragma once

// Messages of the database layer, as the user reads them.
namespace qelvan::db {

inline constexpr const char* kConnectionFailed = "خطا در اتصال به سرور بانک اطلاعاتي";
inline constexpr const char* kCreationFailed = "خطا در ايجاد بانک اطلاعاتي";
inline constexpr const char* kStatementFailed = "خطا در اجراي دستور بانک اطلاعاتي";

} // namespace qelvan::db
