#pragma once

#include "services/table_service.h"

namespace qelvan::masterdata {

inline constexpr const char* kLeaveOverlapMessage = "مرخصي وارد شده با مرخصي هاي ثبت شده تداخل دارد";
inline constexpr const char* kLeaveCountMessage = "تعداد دفعات استفاده از مرخصي بيشتر از حد مجاز مي باشد";
inline constexpr const char* kLeaveTimeMessage = "مجموع ساعات استفاده از مرخصي بيشتر از حد مجاز مي باشد";
inline constexpr const char* kNoLeaveKindMessage = "نوع مرخصي انتخاب نشده است";
inline constexpr const char* kNoMissionKindMessage = "نوع ماموريت انتخاب نشده است";
inline constexpr const char* kNoPersonMessage = "نام شخص انتخاب نشده است";
inline constexpr const char* kDateOrderMessage = "تاريخ شروع بزرگتر از تاريخ پايان مي باشد";
inline constexpr const char* kTimeOrderMessage = "ساعت شروع بزرگتر از ساعت پايان مي باشد";
inline constexpr const char* kNoRecordDateMessage = "لطفا تاريخ را تعيين نماييد";
inline constexpr const char* kWrongTimeMessage = "ساعت اشتباه است";

// A daily record counts this many minutes per day against a kind's limit.
inline constexpr int kDailyLeaveMinutes = 480;

// What differs between leave (IOMORKHASI) and mission (IOMAMORYAT) records;
// both share the date, time and remark columns.
struct AbsenceKind {
    QString table;
    QString kindColumn;
    QString kindTable;
    QString kindKey;
    QString kasrColumn;
    const char* noKindMessage;
    bool leave; // leave has the overlap and limit checks and the break minutes
};

const AbsenceKind& LeaveRecords();
const AbsenceKind& MissionRecords();

// Leave or mission records of employees, daily (a range of dates) or hourly
// (two times of one date). The check fills IsHour, the dates of an hourly
// record, the times of a daily one, AzDate and ToDate, and for hourly leave
// Kasr, the minutes inside the break of the employee's shift. Leave is
// refused when it shares a day with another leave of the employee (two
// hourly ones only when their times overlap) and when it goes over the
// limits of its kind in any month (monthly kind) or year it touches.
class AbsenceRecordService : public services::TableService {
public:
    AbsenceRecordService(db::Database& db, const AbsenceKind& kind);
    const AbsenceKind& kind() const { return kind_; }

    // The employee of a card code as typed (padded to eight characters when
    // the code itself is not found); 0 when there is none.
    int personByCode(const QString& code) const;
    // The records of one employee (0: all) that share a day with from..to
    // (either empty: no bound), in date order, with the kind's and the
    // employee's names as KindName and PersonName.
    QList<services::Record> list(int personId, const QString& from, const QString& to) const;

protected:
    void check(services::Record& record, bool isNew) override;

private:
    void checkOverlap(const services::Record& record) const;
    void checkLimits(const services::Record& record) const;
    int breakMinutes(int personId, const QString& date, const QString& from, const QString& to) const;

    AbsenceKind kind_;
};

class LeaveRecordService : public AbsenceRecordService {
public:
    explicit LeaveRecordService(db::Database& db)
        : AbsenceRecordService(db, LeaveRecords())
    {
    }
};

class MissionRecordService : public AbsenceRecordService {
public:
    explicit MissionRecordService(db::Database& db)
        : AbsenceRecordService(db, MissionRecords())
    {
    }
};

} // namespace qelvan::masterdata
