/*
 * Holds every text the calculation writes as fixed constants: one-character day flags, error and
 * warning messages, stage failure texts, and pieces that are joined with a time text. Leading and
 * trailing spaces are part of the texts. Some constants differ only in spacing, and joined
 * messages rely on where those spaces sit.
 */
#pragma once

// The texts of the calculation: messages, warnings and day flags, word for word.

namespace qelvan::calc {

// Day flags are stored in the day's Flag, and MakeResultRow copies that field into the report row
// unchanged.
inline constexpr const char* kFlagEdited = "*";
inline constexpr const char* kFlagForgotExit = "ف";
// absentPeriod sets this flag when a shift period with no punches is booked as leave instead of
// absence.
inline constexpr const char* kFlagFromShift = "ا";
inline constexpr const char* kMsgBadPunchTime = "ساعت تردد اشتباه ثبت شده است";
inline constexpr const char* kMsgNoShift = "خطا : براي فرد شيفت تعريف نشده است";
inline constexpr const char* kMsgNoDayKind = "خطا : نوع روز در تقويم مشخص نشده است";
inline constexpr const char* kMsgNoEntry1 = "ورود 1 براي شيفت تعريف نشده است";
inline constexpr const char* kMsgNoEntry2 = "ورود 2 براي شيفت تعريف نشده است";
inline constexpr const char* kMsgNoExit2 = "خروج 2 براي شيفت تعريف نشده است";
inline constexpr const char* kMsgNoEntryForExit = "ورود براي ساعت خروج";
inline constexpr const char* kMsgNotRegistered = " ثبت نشده است";
inline constexpr const char* kMsgNoExitForEntry = "خروج براي ساعت ورود ";
inline constexpr const char* kMsgPairingFailed = "خطا : اشکال در تشخيص ورود و خروج";
// Some stage texts end in a space and others do not, for example kStageLeaveTotal and
// kStageLeave1. Each must stay exactly as written, because any text appended after it depends on
// that spacing.
inline constexpr const char* kStageLeaveTotal = "خطا : اشکال در محاسبه مرخصي ";
inline constexpr const char* kStageLeave1 = "خطا : اشکال در محاسبه مرخصي استحقاقي";
inline constexpr const char* kStageLeave2 = "خطا : اشکال در محاسبه مرخصي استعلاجي";
inline constexpr const char* kStageLeave3 = "خطا : اشکال در محاسبه مرخصي بدون حقوق";
inline constexpr const char* kStageMission = "خطا : اشکال در محاسبه ماموريت";
// kStagePresence and kStageWork differ only by the trailing space of kStageWork.
inline constexpr const char* kStagePresence = "خطا : اشکال در محاسبه حضور";
inline constexpr const char* kStageWorkHourly = "خطا : اشکال در محاسبه کارکرد";
inline constexpr const char* kStageWork = "خطا : اشکال در محاسبه حضور ";
inline constexpr const char* kStageFirstOvertime = "خطا : اشکال در محاسبه اضافه کار اول ";
inline constexpr const char* kStageLastOvertime = "خطا : اشکال در محاسبه اضافه کار آخر";
inline constexpr const char* kStageOvertime = "خطا : اشکال در محاسبه اضافه کار";
inline constexpr const char* kStageHolidayWork = "خطا : اشکال در محاسبه تعطيل کاري";
inline constexpr const char* kStageLateness = "خطا : اشکال در محاسبه تاخير ";
inline constexpr const char* kStageEarlyLeaving = "خطا : اشکال در محاسبه تعجيل";
inline constexpr const char* kStageUnderTime = "خطا : اشکال در محاسبه کسر کار ";
inline constexpr const char* kStageBands = "خطا : اشکال در محاسبه ضرايب";
// StageUnderTime joins this text, a shift time's text and kMsgNoShiftExitUnderTime into one
// message. The trailing space here and the leading space there keep the time apart from the words
// around it.
inline constexpr const char* kMsgForEntryTime = "براي ساعت ورود ";
// This text matches kMsgNoShiftExitUnderTime except for where its space sits, so the two cannot be
// swapped when a message is built by joining.
inline constexpr const char* kMsgNoShiftExitLateness = "خروج شيفت ثبت نشده است ";
inline constexpr const char* kMsgNoShiftExitUnderTime = " خروج شيفت ثبت نشده است";
inline constexpr const char* kMsgForExitTime = "براي ساعت خروج ";
inline constexpr const char* kMsgNoShiftEntry = " ورود شيفت ثبت نشده است";
// These warnings compare a punch or a leave start or end with a shift time or a leave time, one
// text for each side of the comparison.
inline constexpr const char* kWarnEntryBeforeLeaveEnd = "هشدار : ورود فرد زودتر از زمان خاتمه مرخصي بوده است";
inline constexpr const char* kWarnEntryAfterLeaveEnd = "هشدار : ورود فرد ديرتر از زمان خاتمه مرخصي بوده است";
inline constexpr const char* kWarnLeaveStartsAfterShift
    = "هشدار : زمان شروع مرخصي دير تر از زمان شروع شيفت است";
inline constexpr const char* kWarnLeaveStartsBeforeShift
    = "هشدار : زمان شروع مرخصي/ماموريت زود تر از زمان شروع شيفت است";
inline constexpr const char* kWarnExitAfterLeaveStart = "هشدار : خروج فرد بعد از زمان شروع مرخصي بوده است";
inline constexpr const char* kWarnExitBeforeLeaveStart = "هشدار : خروج فرد زودتر از زمان شروع مرخصي مي باشد";
inline constexpr const char* kWarnLeaveEndsBeforeShift = "زمان خاتمه مرخصي زودتر از زمان خاتمه شيفت مي باشد";
inline constexpr const char* kWarnLeaveEndsAfterShift
    = "زمان خاتمه مرخصي/ماموريت دير تر از زمان خاتمه شيفت مي باشد";
// gapRule reports this when an interval starts before the exit that opens a gap. It reports the
// next text when the interval starts after that exit, and the uncovered head of the gap then
// counts as under-time.
inline constexpr const char* kWarnGapExitAfterPermitStart
    = "هشدار : خروج فرد دير تر از زمان شروع مجوز مي باشد";
inline constexpr const char* kWarnGapExitBeforePermitStart
    = "هشدار : خروج فرد زود تر از زمان شروع مجوز مي باشد";
// gapRule reports this when an interval ends after the re-entry that closes a gap. It reports the
// next text when the interval ends before the re-entry, and the uncovered tail then counts as
// under-time.
inline constexpr const char* kWarnGapEntryBeforePermitEnd = "هشدار : ورود فرد زود تر از پايان مجوز مي باشد";
inline constexpr const char* kWarnGapEntryAfterLeaveEnd = "هشدار : ورود فرد دير تر از پايان مرخصي مي باشد";
// One balance error text for each of the three leave kinds, in the same order as Balance1,
// Balance2 and Balance3.
inline constexpr const char* kMsgBalance1 = "خطا : اشکال در محاسبه مانده مرخصي استحقاقي";
inline constexpr const char* kMsgBalance2 = "خطا : اشکال در محاسبه مانده مرخصي استعلاجي";
inline constexpr const char* kMsgBalance3 = "خطا : اشکال در محاسبه مانده مرخصي بدون حقوق";
inline constexpr const char* kMsgHourlyLeaveWithoutPunches = "تردد وجود ندارد ولي مرخصي ساعتي ثبت شده است";
inline constexpr const char* kMsgDailyLeaveWithoutShift = "مرخصي روزانه ثبت شده است ولي شيفت ندارد";
inline constexpr const char* kMsgBadLeaveStart = "ساعت شروع مرخصي اشتباه ثبت شده است";
inline constexpr const char* kMsgBadLeaveEnd = "ساعت پايان مرخصي اشتباه ثبت شده است";
inline constexpr const char* kMsgDailyLeaveWithPunches = "براي مرخصي روزانه تردد ثبت شده است";
inline constexpr const char* kMsgLeaveLoadFailed = "خطا :اشکال در خواندن  مرخصي";
inline constexpr const char* kMsgDailyMissionWithoutShift = "ماموريت روزانه ثبت شده است ولي شيفت ندارد";
inline constexpr const char* kMsgBadMissionStart = "ساعت شروع ماموريت اشتباه ثبت شده است";
inline constexpr const char* kMsgBadMissionEnd = "ساعت پايان ماموريت اشتباه ثبت شده است";
inline constexpr const char* kMsgDailyMissionWithPunches = "براي ماموريت روزانه تردد ثبت شده است";
inline constexpr const char* kMsgMissionLoadFailed = "خطا :اشکال در خواندن  ماموريت";
inline constexpr const char* kNameHourlyLeave = "مرخصي ساعتي";
inline constexpr const char* kNameHourlyMission = "ماموريت ساعتي";
inline constexpr const char* kMsgMarkedPunchLoadFailed = "خطا :اشکال در خواندن  کارت مرخصي";

} // namespace qelvan::calc
