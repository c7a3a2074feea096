#pragma once

#include "punches/punch_store.h"
#include "services/table_service.h"

#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <vector>

namespace qelvan::punches {

inline constexpr const char* kNoCardMessage = "فرد انتخاب نشده است";
inline constexpr const char* kWrongPunchDateMessage = "تاريخ اشتباه است";
inline constexpr const char* kWrongPunchTimeMessage = "ساعت اشتباه است";
inline constexpr const char* kWrongShiftDaysMessage = "تعداد روز بايد عددي از 1 تا 366 باشد";
inline constexpr const char* kWrongShiftTimeMessage = "مقدار تغيير ساعت را به شکل ساعت:دقيقه وارد نماييد";
inline constexpr const char* kGroupChangeStoppedMessage = "تغييرات گروهي متوقف شد؛ هيچ ترددي تغيير نکرد";

// Every employee's "first last" name by card (PERSONELSCODE).
QHash<QString, QString> NamesByCard(db::Database& db);
// What to tell about punches whose card is no employee's: they are stored,
// but count for nobody until such an employee is defined. Empty when every
// card has an owner.
QString UnownedCardsText(const std::vector<Punch>& punches, const QHash<QString, QString>& names);

// Single punches of IOFILERECORD as the clerk records and corrects them. A
// saved punch is marked edited (IOUPDATET 1) with IOMDATE from its date and
// time; its kind (SETIOMODE) stays as it is (0 for a new one). The rows are
// those of the dates from..to (all when either is empty), each with the
// person's name (PersonName) and the kind's text (ModeText) for the list.
class PunchService : public services::TableService {
public:
    PunchService(db::Database& db, QString from = {}, QString to = {});

    QList<services::Record> load() const override;
    // Rows of one card (all: empty), newest dates last.
    QList<services::Record> list(const QString& card) const;
    // The card code of a person's code as typed (padded to eight characters
    // when the code itself is not found); empty when there is none.
    QString cardOf(const QString& code) const;

protected:
    void check(services::Record& record, bool isNew) override;

private:
    QList<services::Record> read(const QString& condition, const QVariantList& values) const;

    QString from_;
    QString to_;
};

// A change of many punches at once: their times moved by minutes, or their
// dates by days (negative: back).
struct PunchShift {
    enum class Kind { Time, Date };
    Kind kind = Kind::Time;
    int amount = 0;
};

// The amount as the window's boxes give it: a time HH:MM (a day at most) or
// 1 to 366 days; `back` for the decreasing choices. Throws UserError.
PunchShift ReadPunchShift(PunchShift::Kind kind, const QString& amount, bool back);

// Moves the punches by the shift through the same checks as a saved punch.
// A time carried past midnight moves to the next date (00:30 of the next day
// for 23:30 + 01:00), below 00:00 to the previous one. One transaction: a
// refusal, a failure or a stop keeps nothing (stopped is then true).
struct ShiftResult {
    int changed = 0;
    bool stopped = false;
};
ShiftResult ShiftPunches(db::Database& db, const QList<qint64>& ids, const PunchShift& shift,
    const std::atomic<bool>& stop, const LoopProgress& progress = {});

} // namespace qelvan::punches
