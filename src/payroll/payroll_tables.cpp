/*
 * Table services for payroll items, general and personal coefficients, personal amounts and
 * per-minute rates, plus helpers that keep money exact as plain decimal text. The check overrides
 * normalize the Record in place (trimming text, turning choices into integer keys, money into
 * plain text) and throw FieldRefusal naming the column, or UserError. PersonRowsService scopes
 * load to the person set through setPerson, stamps that person onto each row it checks, then calls
 * the subclass's checkRow. Money columns are selected as text with MoneyColumnText and read back
 * with MoneyFromValue, then shown and stored as PlainMoneyText.
 */
#include "payroll/payroll_tables.h"

#include "db/database.h"

#include <QSqlQuery>

#include <cmath>

namespace qelvan::payroll {

namespace {

using services::FieldRefusal;
using services::StoredTable;

// Writes the trimmed text back, so the record holds the same trimmed value that was checked.
QString trimmedText(Record& record, const QString& column)
{
    const QString text = record.value(column).toString().trimmed();
    record.insert(column, text);
    return text;
}

// Table and key are inserted as SQL text; only the compared value is bound.
bool exists(db::Database& db, const QString& table, const QString& key, const QVariant& value)
{
    QSqlQuery q = db.prepare("SELECT COUNT(*) FROM " + table + " WHERE " + key + " = ?");
    q.addBindValue(value);
    db::Database::run(q);
    return q.next() && q.value(0).toInt() > 0;
}

// Non-numeric text reads as 0, which is neither stored code and is refused; on success the record
// holds the integer code.
int typeOf(Record& record)
{
    const int type = record.value("Type").toString().trimmed().toInt();
    if (type != StoredCode(ItemType::Addition) && type != StoredCode(ItemType::Deduction))
        throw FieldRefusal("Type", kNoTypeMessage);
    record.insert("Type", type);
    return type;
}

// On success the record's text is replaced by the integer key the item table holds.
void checkItemChoice(db::Database& db, Record& record)
{
    const QString text = record.value("FHEzafatKosorId").toString().trimmed();
    bool ok = false;
    const int item = text.toInt(&ok);
    if (!ok)
        throw FieldRefusal("FHEzafatKosorId", kNoItemMessage);
    if (!exists(db, "FHEzafatKosor", "id", item))
        throw FieldRefusal("FHEzafatKosorId", kUnknownItemMessage);
    record.insert("FHEzafatKosorId", item);
}

// A money box's text as stored: exact decimal text, empty (NULL) when allowed.
void checkMoney(Record& record, const QString& column, bool required)
{
    const QString text = record.value(column).toString().trimmed();
    if (text.isEmpty()) {
        if (required)
            throw FieldRefusal(column, kNoAmountMessage);
        record.insert(column, QVariant());
        return;
    }
    const std::optional<Money> amount = Money::parse(text.toStdString());
    // Money() is zero, so any negative amount is refused, while zero is accepted.
    if (!amount || *amount < Money())
        throw FieldRefusal(column, kWrongAmountMessage);
    // For example "12.50" is stored as "12.5".
    record.insert(column, PlainMoneyText(*amount));
}

// Checks run item, percent, name, then type, so only the first failing field is reported.
void checkCoefficient(db::Database& db, Record& record)
{
    checkItemChoice(db, record);
    const QString percent = record.value("Darsad").toString().trimmed();
    if (percent.isEmpty())
        throw FieldRefusal("Darsad", kNoPercentMessage);
    const std::optional<Money> exact = Money::parse(percent.toStdString());
    // Money::parse is the whole percent check: anything it reads, negative included, passes.
    if (!exact)
        throw FieldRefusal("Darsad", kWrongPercentMessage);
    // Stored as the column's float; read back rounded to four places.
    record.insert("Darsad", static_cast<double>(exact->units()) / Money::kScale);
    if (trimmedText(record, "Name").isEmpty())
        throw FieldRefusal("Name", kNoNameMessage);
    typeOf(record);
}

} // namespace

// Formats to four decimals, removes any commas, then trims trailing zeros while a decimal point
// remains, and then a lone point: "1,500,000.0000" gives "1500000", and "12.5000" gives "12.5".
QString PlainMoneyText(Money amount)
{
    std::string text = amount.format(4);
    std::erase(text, ',');
    while (text.back() == '0' && text.find('.') != std::string::npos)
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return QString::fromStdString(text);
}

QString ShownMoneyText(Money amount)
{
    return QString::fromStdString(amount.format(0));
}

// Tried in order: NULL or invalid, a double from the driver, exact decimal text, then text only a
// double parse reads, such as exponent notation; anything else is empty.
std::optional<Money> MoneyFromValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::Double) {
        // A binary number the engine chose to return: four places are exact.
        return Money::fromUnits(std::llround(value.toDouble() * Money::kScale));
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (std::optional<Money> m = Money::parse(text.toStdString()))
        return m;
    bool ok = false;
    const double d = text.toDouble(&ok); // "1e+15" and the like
    return ok ? std::optional<Money>(Money::fromUnits(std::llround(d * Money::kScale))) : std::nullopt;
}

// Casting to text keeps the driver from handing back a binary float that could lose the exact
// decimal.
QString MoneyColumnText(const QString& column)
{
    return "CAST(" + column + " AS VARCHAR(40))";
}

ItemService::ItemService(db::Database& db)
    : TableService(db, StoredTable{"FHEzafatKosor", "id", {"Name", "Type", "tozih"}, "id"})
{
}

// New and edited items are checked alike.
void ItemService::check(Record& record, bool)
{
    if (trimmedText(record, "Name").isEmpty())
        throw FieldRefusal("Name", kNoNameMessage);
    typeOf(record);
}

// Refuses removal while an amount, a general coefficient or a personal coefficient still refers to
// the item's key.
void ItemService::beforeRemove(const QVariant& key)
{
    for (const char* table : {"FHEzafatMablagh", "FHZarib", "FHZaribPerson"})
        if (exists(database(), table, "FHEzafatKosorId", key))
            throw services::UndoingRefusal(kItemInUseMessage);
}

CoefficientService::CoefficientService(db::Database& db)
    : TableService(
        db, StoredTable{"FHZarib", "id", {"Name", "Type", "FHEzafatKosorId", "Darsad", "tozih"}, "id"})
{
}

void CoefficientService::check(Record& record, bool)
{
    checkCoefficient(database(), record);
}

PersonRowsService::PersonRowsService(db::Database& db, StoredTable table)
    : TableService(db, std::move(table))
{
}

// Selects the key first, then the table's columns; money columns come back as plain text, or as a
// null QVariant when empty or unreadable.
QList<Record> PersonRowsService::load() const
{
    const StoredTable& t = table();
    const QStringList columns = QStringList{t.key} + t.columns;
    const QStringList money = moneyColumns();
    QStringList selected;
    for (const QString& c : columns)
        selected << (money.contains(c) ? MoneyColumnText(c) : c);
    // Only rows stored under person_ are read, so before setPerson the query matches only rows
    // stored under 0.
    QSqlQuery q = database().prepare("SELECT " + selected.join(", ") + " FROM " + t.table
        + " WHERE IOPERSONELSId = ? ORDER BY " + (t.orderBy.isEmpty() ? t.key : t.orderBy));
    q.addBindValue(person_);
    db::Database::run(q);
    QList<Record> rows;
    while (q.next()) {
        Record r;
        for (int i = 0; i < columns.size(); ++i) {
            QVariant v = q.value(i);
            if (money.contains(columns[i])) {
                const std::optional<Money> m = MoneyFromValue(v);
                v = m ? QVariant(PlainMoneyText(*m)) : QVariant();
            }
            r.insert(columns[i], v);
        }
        rows << r;
    }
    return rows;
}

void PersonRowsService::check(Record& record, bool isNew)
{
    // The person chosen at the moment of saving, whatever the row held.
    if (person_ <= 0)
        throw UserError(kNoPersonMessage);
    if (!exists(database(), "IOPERSONELS", "PERSONELSID", person_))
        throw UserError(kUnknownPersonMessage);
    // Overwrites whatever person the record carried, so a row is saved under the current choice.
    record.insert("IOPERSONELSId", person_);
    checkRow(record, isNew);
}

PersonCoefficientService::PersonCoefficientService(db::Database& db)
    : PersonRowsService(db,
        StoredTable{"FHZaribPerson", "id",
            {"IOPERSONELSId", "Name", "Type", "FHEzafatKosorId", "Darsad", "tozih"}, "id"})
{
}

// Runs the same checks as a general coefficient; the person is already stamped.
void PersonCoefficientService::checkRow(Record& record, bool)
{
    checkCoefficient(database(), record);
}

AmountService::AmountService(db::Database& db)
    : PersonRowsService(db,
        StoredTable{"FHEzafatMablagh", "id",
            {"IOPERSONELSId", "FHEzafatKosorId", "Mablagh", "NesbatKarkard", "tozih"}, "id"})
{
}

QStringList AmountService::moneyColumns() const
{
    return {"Mablagh"};
}

void AmountService::checkRow(Record& record, bool isNew)
{
    checkItemChoice(database(), record);
    checkMoney(record, "Mablagh", true);
    const QString mode = record.value("NesbatKarkard").toString().trimmed();
    // An empty mode defaults to Fixed; text that is not a number also reads as 0, which is Fixed.
    const int nesbat = mode.isEmpty() ? StoredCode(Proportion::Fixed) : mode.toInt();
    if (nesbat < StoredCode(Proportion::Fixed) || nesbat > StoredCode(Proportion::PerHourWorked))
        throw FieldRefusal("NesbatKarkard", kNoProportionMessage);
    record.insert("NesbatKarkard", nesbat);
    // The table's key refuses a second amount; say so in words.
    QSqlQuery q = database().prepare(
        "SELECT COUNT(*) FROM FHEzafatMablagh WHERE IOPERSONELSId = ? AND FHEzafatKosorId = ?"
        + QString(isNew ? "" : " AND id <> ?"));
    q.addBindValue(record.value("IOPERSONELSId"));
    q.addBindValue(record.value("FHEzafatKosorId"));
    if (!isNew)
        q.addBindValue(record.value("id"));
    db::Database::run(q);
    if (q.next() && q.value(0).toInt() > 0)
        throw FieldRefusal("FHEzafatKosorId", kDuplicateAmountMessage);
}

RateService::RateService(db::Database& db)
    : PersonRowsService(db,
        StoredTable{"FHMablagahConst", "id",
            {"IOPERSONELSId", "MablaghEzafekar", "MablaghTatilkar", "MablaghKasrkar", "MablaghMamoriat",
                "tozih"},
            "id"})
{
}

QStringList RateService::moneyColumns() const
{
    return {"MablaghEzafekar", "MablaghTatilkar", "MablaghKasrkar", "MablaghMamoriat"};
}

// All four rates may be empty (stored NULL); the count then allows one row per person, excluding
// the row itself when edited.
void RateService::checkRow(Record& record, bool isNew)
{
    for (const QString& c : moneyColumns())
        checkMoney(record, c, false);
    QSqlQuery q = database().prepare("SELECT COUNT(*) FROM FHMablagahConst WHERE IOPERSONELSId = ?"
        + QString(isNew ? "" : " AND id <> ?"));
    q.addBindValue(record.value("IOPERSONELSId"));
    if (!isNew)
        q.addBindValue(record.value("id"));
    db::Database::run(q);
    if (q.next() && q.value(0).toInt() > 0)
        throw UserError(kSecondRateMessage);
}

} // namespace qelvan::payroll
