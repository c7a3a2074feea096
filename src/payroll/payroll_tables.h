#pragma once

#include "core/money.h"
#include "payroll/payroll_texts.h"
#include "services/table_service.h"

#include <QString>

namespace qelvan::payroll {

using services::Record;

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
class ItemService : public services::TableService {
public:
    explicit ItemService(db::Database& db);

protected:
    void check(Record& record, bool isNew) override;
    // Amounts and coefficients point to items by key.
    void beforeRemove(const QVariant& key) override;
};

// Coefficients: a percentage of an item's amount, as an addition or a
// deduction; for everyone (FHZarib) or for one person (FHZaribPerson).
class CoefficientService : public services::TableService {
public:
    explicit CoefficientService(db::Database& db);

protected:
    void check(Record& record, bool isNew) override;
};

// Services of a table whose rows belong to one person: loads only that
// person's rows and saves every row under the person chosen.
class PersonRowsService : public services::TableService {
public:
    PersonRowsService(db::Database& db, services::StoredTable table);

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
