#pragma once

#include "services/table_service.h"

#include <optional>
#include <vector>

namespace qelvan::masterdata {

inline constexpr const char* kNoShiftNameMessage = "لطفا نام شيفت را وارد کنيد";
inline constexpr const char* kNoShiftNumberMessage = "لطفا شماره شيفت را وارد کنيد";
inline constexpr const char* kShiftNumberFormMessage = "شماره شيفت را به صورت عددي بزرگتر از صفر وارد کنيد";
inline constexpr const char* kShiftNumberTakenMessage = "شيفتي با اين شماره وجود دارد";
inline constexpr const char* kNoRowIdMessage = "رديف مجوز ساعات تردد شيفت را وارد کنيد";
inline constexpr const char* kNoDayKindMessage = "نوع روز مجوز ساعات تردد شيفت را وارد کنيد";
inline constexpr const char* kNoShiftChosenMessage = "ابتدا شيفت را انتخاب کنيد";
inline constexpr const char* kNoPersonChosenMessage = "ابتدا شخص را انتخاب کنيد";

// The kinds of coefficient band by their stored number (Type); 0 is the
// empty kind.
const QStringList& BandTypeNames();

// A time typed into a shift: a time of day (to 23:59) or a duration (to 99:59).
struct ShiftTimeField {
    QString column;
    QString caption;
    bool timeOfDay = false;
};
// Of the shift header and of its time rows.
const std::vector<ShiftTimeField>& ShiftTimeFields();
const std::vector<ShiftTimeField>& ShiftRowTimeFields();

// "8:30" or "08:30" as kept, "08:30"; empty for a blank text; nothing for
// a text that is no such time.
std::optional<QString> NormalisedClock(const QString& text, bool timeOfDay);

// Shifts (IOSHIFTMASTER, keyed by the number the user gives) with their time
// rows per day kind (IOSHIFTDETAIL). The header's checks, in order: the
// chosen calendar's name is copied into CalenderName, a name, a number;
// HAS_HOLIDAY is set. Then the number must be a positive number no other
// shift has, and every time must read as HH:MM. Time rows need a row number
// and a day kind; a row left wholly empty is dropped. Removing a shift takes
// its time rows and coefficient bands with it.
class ShiftService : public services::MasterDetailService {
public:
    explicit ShiftService(db::Database& db);

protected:
    void checkMaster(services::Record& record, bool isNew) override;
    void checkDetails(const services::Record& master, QList<services::Record>& details) override;
    void beforeRemove(const QVariant& key) override;
};

// The coefficient bands (IOShiftsZaribs) of one shift at a time: a band is
// stored under the chosen shift, with the empty kind as 0.
class BandService : public services::TableService {
public:
    explicit BandService(db::Database& db, int shift = 0);

    void setShift(int shift) { shift_ = shift; }
    int shift() const { return shift_; }
    // The chosen shift's bands, in the order they were made.
    QList<services::Record> load() const override;

protected:
    void check(services::Record& record, bool isNew) override;

private:
    int shift_;
};

// The record field of a day's date as text (YYYY/MM/DD, empty for none);
// the stored FDate is its day number, 0 for none.
inline constexpr const char* kDayDateField = "Date";

// The shifts of one employee on single days (IOShifPersonDay), in date order.
class ShiftDayService : public services::TableService {
public:
    explicit ShiftDayService(db::Database& db, int person = 0);

    void setPerson(int person) { person_ = person; }
    int person() const { return person_; }
    QList<services::Record> load() const override;

protected:
    void check(services::Record& record, bool isNew) override;

private:
    int person_;
};

} // namespace qelvan::masterdata
