#pragma once

#include "services/table_service.h"

namespace qelvan::masterdata {

// IsMahdod: the balance of the kind is controlled by its allowance, or not.
inline constexpr int kLimitedLeave = 1;
inline constexpr int kUnlimitedLeave = 2;
// unit: the allowance is per month or per year.
inline constexpr int kMonthlyUnit = 1;
inline constexpr int kYearlyUnit = 2;

inline constexpr const char* kNoLeaveKindNameMessage = "نام مرخصي را وارد نماييد";
inline constexpr const char* kNoMissionKindNameMessage = "نام ماموريت را وارد نماييد";
inline constexpr const char* kWrongAllowanceMessage = "ساعت مجاز و دفعات مجاز بايد عدد صحيح و نامنفي باشد";
inline constexpr const char* kWrongDayHoursMessage = "ساعت يک روز مرخصي را به شکل ساعت:دقيقه وارد نماييد";
inline constexpr const char* kKindInUseMessage = "اين نوع در رکوردهاي ثبت شده به کار رفته و حذف نمي شود";

// The text of a unit as the leave-kind list shows it.
QString UnitText(const QVariant& unit);

// Leave kinds (IOMORKHASIKIND) with their allowance: minutes and number of
// uses per month or year, and whether each carries over to later periods.
class LeaveKindService : public services::TableService {
public:
    explicit LeaveKindService(db::Database& db);

protected:
    void check(services::Record& record, bool isNew) override;
    void beforeRemove(const QVariant& key) override;
};

// Mission kinds (IOMAMORIYATKIND): code and name.
class MissionKindService : public services::TableService {
public:
    explicit MissionKindService(db::Database& db);

protected:
    void check(services::Record& record, bool isNew) override;
    void beforeRemove(const QVariant& key) override;
};

} // namespace qelvan::masterdata
