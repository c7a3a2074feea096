#pragma once

namespace qelvan::payroll {

// Kinds of a payroll item or coefficient (`Type`).
inline constexpr int kAddition = 1;
inline constexpr int kDeduction = 2;

// How an amount follows the attendance (`NesbatKarkard`).
inline constexpr int kFixedAmount = 0;
inline constexpr int kPerDayWorked = 1;
inline constexpr int kPerHourWorked = 2;

inline constexpr const char* kNoNameMessage = "عنوان را وارد نماييد";
inline constexpr const char* kNoTypeMessage = "نوع محاسبه را انتخاب نماييد";
inline constexpr const char* kNoItemMessage = "مرجع را انتخاب نماييد";
inline constexpr const char* kUnknownItemMessage = "عنوان انتخاب شده در اضافات و کسور وجود ندارد";
inline constexpr const char* kNoPercentMessage = "درصد را وارد نماييد";
inline constexpr const char* kWrongPercentMessage = "درصد بايد عددي با حداکثر چهار رقم اعشار باشد";
inline constexpr const char* kNoAmountMessage = "مبلغ را وارد نماييد";
inline constexpr const char* kWrongAmountMessage = "مبلغ نامعتبر است";
inline constexpr const char* kNoPersonMessage = "ابتدا يک نفر را از ليست پرسنل انتخاب نماييد";
inline constexpr const char* kUnknownPersonMessage = "کارمندي با اين شناسه وجود ندارد";
inline constexpr const char* kDuplicateAmountMessage = "براي اين شخص مبلغ اين عنوان قبلا ثبت شده است";
inline constexpr const char* kSecondRateMessage
    = "براي هر نفر فقط يک رديف مبالغ اضافه کار و کسر کار ثبت مي شود؛ رديف موجود را ويرايش نماييد";
inline constexpr const char* kItemInUseMessage = "اين عنوان در مبالغ يا ضرايب به کار رفته است و حذف نمي شود";
inline constexpr const char* kNoProportionMessage = "نسبت کارکرد نامعتبر است";

} // namespace qelvan::payroll
