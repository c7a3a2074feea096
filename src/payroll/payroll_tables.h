#pragma once

#include "core/money.h"
#include "masterdata/table_service.h"

#include <QString>

namespace qelvan::payroll {

using masterdata::Record;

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
inline constexpr const char* kItemInUseMessage
    = "اين عنوان در مبالغ يا ضرايب به کار رفته است و حذف نمي شود";
inline constexpr const char* kNoProportionMessage = "نسبت کارکرد نامعتبر است";

// An amount as stored and edited: plain decimal text, no thousands
// separators, decimals only when there are any ("1500000", "12.5").
QString PlainMoneyText(Money amount);
// An amount as lists show it: thousands separators, no decimals.
QString ShownMoneyText(Money amount);
// A stored money value as read back (a number or decimal text); empty for NULL.
std::optional<Money> MoneyFromValue(const QVariant& value);
// SQL text reading a money column exactly on either engine: as decimal text.
QString MoneyColumnText(const QString& column);

// The payroll items (FHEzafatKosor): additions and deductions.
class ItemService : public masterdata::TableService {
public:
    explicit ItemService(db::Database& db);

protected:
    void check(Record& record, bool isNew) override;
    // Amounts and coefficients point to items by key.
    void beforeRemove(const QVariant& key) override;
};

// Coefficients: a percentage of an item's amount, as an addition or a
// deduction; for everyone (FHZarib) or for one person (FHZaribPerson).
class CoefficientService : public masterdata::TableService {
public:
    explicit CoefficientService(db::Database& db);

protected:
    void check(Record& record, bool isNew) override;
};

// Services of a table whose rows belong to one person: loads only that
// person's rows and saves every row under the person chosen.
class PersonRowsService : public masterdata::TableService {
public:
    PersonRowsService(db::Database& db, masterdata::StoredTable table);

    int person() const { return person_; }
    void setPerson(int personId) { person_ = personId; }
    QList<Record> load() const override;

protected:
    void check(Record& record, bool isNew) override;
    // The row's own checks, after its person is set.
    virtual void checkRow(Record& record, bool isNew) = 0;
    // Columns read as exact money text.
    virtual QStringList moneyColumns() const { return {}; }

private:
    int person_ = 0;
};

class PersonCoefficientService : public PersonRowsService {
public:
    explicit PersonCoefficientService(db::Database& db);

protected:
    void checkRow(Record& record, bool isNew) override;
};

// The amount of an item for a person (FHEzafatMablagh), at most one per
// person and item, with how it follows the attendance.
class AmountService : public PersonRowsService {
public:
    explicit AmountService(db::Database& db);

protected:
    void checkRow(Record& record, bool isNew) override;
    QStringList moneyColumns() const override;
};

// A person's per-minute rates of overtime, holiday work, shortfall and
// mission (FHMablagahConst): one row per person, since every further row
// would be paid again.
class RateService : public PersonRowsService {
public:
    explicit RateService(db::Database& db);

protected:
    void checkRow(Record& record, bool isNew) override;
    QStringList moneyColumns() const override;
};

} // namespace qelvan::payroll
