#pragma once

namespace qelvan::payroll {

// The kind of a payroll item or coefficient, as stored in `Type`.
enum class ItemType { Addition = 1, Deduction = 2 };

// How an amount follows the attendance, as stored in `NesbatKarkard`. A
// stored code outside these scales to nothing.
enum class Proportion { Fixed = 0, PerDayWorked = 1, PerHourWorked = 2 };

// The code a kind is stored as.
constexpr int StoredCode(ItemType type)
{
    return static_cast<int>(type);
}
constexpr int StoredCode(Proportion proportion)
{
    return static_cast<int>(proportion);
}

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

// The payroll sheet.
inline constexpr const char* kSheetTitle = "گزارش فيش حقوقي";
inline constexpr const char* kSheetFileName = "گزارش فيش حقوقي.xlsx";
inline constexpr const char* kSheetWriteFailedMessage = "فايل گزارش فيش حقوقي نوشته نشد";
inline constexpr const char* kSheetWrittenMessage = "گزارش فيش حقوقي ذخيره شد";

} // namespace qelvan::payroll
