/*
 * Reads the stored payroll inputs of a work selection into a SlipInput and hands them to
 * PriceSlips. Each loader runs one forward-only query through runWith. Person-filtered queries get
 * an IN-style clause from personClause when the selection yields one, and every row is also
 * checked with selection.persons.includes, so filtering holds whether or not the clause was added.
 * Money columns are read as decimal text through MoneyColumnText and turned into Money by moneyOf.
 * No loader uses another's result, so their order in LoadSlipInput only fixes the order of the
 * queries.
 */
#include "payroll/payroll_slip.h"

#include "db/database.h"
#include "payroll/payroll_tables.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

namespace qelvan::payroll {

namespace {

using Attendance = SlipInput::Attendance;
using Rates = SlipInput::Rates;

// " WHERE column IN (...)" for a short list of persons, else nothing (the
// rows are then filtered after reading).
QString personClause(const calc::WorkSelection& selection, const QString& column, QVariantList& values,
    const char* joiner = " WHERE ")
{
    // The condition appends its bind values to the caller's list, so any placeholders earlier in
    // the statement must already have their values in it.
    const QString condition = selection.persons.condition(column, values);
    return condition.isEmpty() ? QString() : joiner + condition;
}

// Binds the values positionally in list order; forward-only because every loader reads its rows
// once, front to back.
QSqlQuery runWith(db::Database& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = db.prepare(sql);
    q.setForwardOnly(true);
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);
    return q;
}

// A NULL or unreadable stored amount counts as zero rather than stopping the slips.
Money moneyOf(const QVariant& value)
{
    return MoneyFromValue(value).value_or(Money());
}

// llround absorbs the float's binary error, so a stored 7.4999999999 reads as 7.5 exactly.
Money percentOf(const QVariant& value)
{
    // A float column: four places of a percentage are exact enough to round to.
    return Money::fromUnits(std::llround(value.toDouble() * Money::kScale));
}

// Every item is read regardless of the selection, keyed by id; PriceSlips drops amounts whose item
// is not in this map.
QHash<int, SlipInput::Item> loadItems(db::Database& db)
{
    QHash<int, SlipInput::Item> items;
    QSqlQuery q = runWith(db, "SELECT id, Name, Type FROM FHEzafatKosor", {});
    while (q.next())
        items.insert(q.value(0).toInt(), {q.value(1).toString(), static_cast<ItemType>(q.value(2).toInt())});
    return items;
}

// Ordered by person, then id, so each person's amounts keep their stored order when PriceSlips
// groups them.
QList<SlipInput::Amount> loadAmounts(db::Database& db, const calc::WorkSelection& selection)
{
    QVariantList values;
    const QString where = personClause(selection, "IOPERSONELSId", values);
    QSqlQuery q = runWith(db,
        "SELECT IOPERSONELSId, FHEzafatKosorId, " + MoneyColumnText("Mablagh")
            + ", NesbatKarkard FROM FHEzafatMablagh" + where + " ORDER BY IOPERSONELSId, id",
        values);
    QList<SlipInput::Amount> amounts;
    while (q.next()) {
        const int person = q.value(0).toInt();
        if (selection.persons.includes(person))
            amounts << SlipInput::Amount{
                person, q.value(1).toInt(), moneyOf(q.value(2)), static_cast<Proportion>(q.value(3).toInt())};
    }
    return amounts;
}

// General coefficients are read unfiltered, with person 0 meaning everyone's; personal ones
// follow, so general ones come first in the list.
QList<SlipInput::Coefficient> loadCoefficients(db::Database& db, const calc::WorkSelection& selection)
{
    QList<SlipInput::Coefficient> all;
    QSqlQuery general
        = runWith(db, "SELECT Name, Type, FHEzafatKosorId, Darsad FROM FHZarib ORDER BY id", {});
    while (general.next())
        all << SlipInput::Coefficient{0, general.value(0).toString(),
            static_cast<ItemType>(general.value(1).toInt()), general.value(2).toInt(),
            percentOf(general.value(3))};
    QVariantList values;
    const QString where = personClause(selection, "IOPERSONELSId", values);
    QSqlQuery own = runWith(db,
        "SELECT IOPERSONELSId, Name, Type, FHEzafatKosorId, Darsad FROM FHZaribPerson" + where
            + " ORDER BY id",
        values);
    while (own.next()) {
        const int person = own.value(0).toInt();
        // The person > 0 test keeps a personal row stored under 0 or a negative id from being
        // taken for a general coefficient.
        if (person > 0 && selection.persons.includes(person))
            all << SlipInput::Coefficient{person, own.value(1).toString(),
                static_cast<ItemType>(own.value(2).toInt()), own.value(3).toInt(), percentOf(own.value(4))};
    }
    return all;
}

QHash<int, Rates> loadRates(db::Database& db, const calc::WorkSelection& selection)
{
    QVariantList values;
    const QString where = personClause(selection, "IOPERSONELSId", values);
    QSqlQuery q = runWith(db,
        "SELECT IOPERSONELSId, " + MoneyColumnText("MablaghEzafekar") + ", "
            + MoneyColumnText("MablaghTatilkar") + ", " + MoneyColumnText("MablaghKasrkar") + ", "
            + MoneyColumnText("MablaghMamoriat") + " FROM FHMablagahConst" + where + " ORDER BY id",
        values);
    // An inserted entry starts with rows = 1; every further stored row of the same person only
    // raises that count.
    QHash<int, Rates> rates;
    while (q.next()) {
        const int person = q.value(0).toInt();
        if (!selection.persons.includes(person))
            continue;
        if (const auto r = rates.find(person); r != rates.end())
            ++r->rows; // the first row's rates stand; the pricing refuses the person
        else
            rates.insert(person,
                {moneyOf(q.value(1)), moneyOf(q.value(2)), moneyOf(q.value(3)), moneyOf(q.value(4)), 1});
    }
    return rates;
}

// Sums each person's attendance in SQL; COALESCE turns a column with no non-NULL value into 0, and
// minutesOf lets the dialect convert each column to minutes.
QHash<int, Attendance> loadAttendance(db::Database& db, const calc::WorkSelection& selection)
{
    const auto sum
        = [&db](const char* column) { return "COALESCE(SUM(" + db.dialect().minutesOf(column) + "), 0)"; };
    // The result rows of day d have MDate in [d, d + 1).
    QVariantList values{
        db.dateTimeParam(selection.days.firstDate()), db.dateTimeParam(selection.days.lastDate() + 1)};
    // Joined with " AND " after the date range, so the two date binds stay first in values,
    // matching the first two placeholders.
    const QString persons = personClause(selection, "PersonID", values, " AND ");
    QSqlQuery q = runWith(db,
        "SELECT PersonID, " + sum("Working") + ", " + sum("OverTimeAll") + ", " + sum("OverTimeHoliday")
            + ", " + sum("UnderTimeAll") + ", " + sum("Mamoryat")
            + ", COALESCE(SUM(IsKarkard), 0) FROM IOFILEREPORT WHERE MDate >= ? AND MDate < ?" + persons
            + " GROUP BY PersonID",
        values);
    // A person with no report rows gets no entry; PriceSlips then reads all zeros for them.
    QHash<int, Attendance> all;
    while (q.next()) {
        const int person = q.value(0).toInt();
        if (selection.persons.includes(person))
            all.insert(person,
                {q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                    q.value(4).toLongLong(), q.value(5).toLongLong(), q.value(6).toInt()});
    }
    return all;
}

QList<SlipInput::Person> loadPersons(db::Database& db, const calc::WorkSelection& selection, bool withPhotos)
{
    QVariantList values;
    const QString where = personClause(selection, "PERSONELSID", values);
    // The photo column is selected only when asked for, so value(4) is read only in that case;
    // equal codes fall back to id order.
    QSqlQuery q = runWith(db,
        "SELECT PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES"
            + QString(withPhotos ? ", PERSONELSAX" : "") + " FROM IOPERSONELS" + where
            + " ORDER BY PERSONELSCODE, PERSONELSID",
        values);
    QList<SlipInput::Person> persons;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (!selection.persons.includes(id))
            continue;
        persons << SlipInput::Person{id, q.value(1).toString().trimmed(), q.value(2).toString(),
            q.value(3).toString(), withPhotos ? q.value(4).toByteArray() : QByteArray()};
    }
    return persons;
}

} // namespace

// Persons, rates, amounts and attendance follow the selection's persons; items and general
// coefficients are read whole.
SlipInput LoadSlipInput(db::Database& db, const calc::WorkSelection& selection, const SlipOptions& options)
{
    SlipInput input;
    input.persons = loadPersons(db, selection, options.withPhotos);
    input.rates = loadRates(db, selection);
    input.items = loadItems(db);
    input.amounts = loadAmounts(db, selection);
    input.coefficients = loadCoefficients(db, selection);
    input.attendance = loadAttendance(db, selection);
    return input;
}

// PriceSlips may throw UserError when a selected person has more than one rate row.
SlipData ComputeSlips(db::Database& db, const calc::WorkSelection& selection, const SlipOptions& options)
{
    return PriceSlips(LoadSlipInput(db, selection, options));
}

} // namespace qelvan::payroll
