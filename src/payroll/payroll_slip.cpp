#include "payroll/payroll_slip.h"

#include "core/user_error.h"
#include "db/database.h"
#include "payroll/payroll_tables.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>
#include <map>

namespace qelvan::payroll {

namespace {

struct Item {
    QString name;
    int type = 0;
};

struct Amount {
    int person = 0;
    int item = 0;
    Money mablagh;
    int nesbat = 0;
};

struct Coefficient {
    int person = 0; // 0: everyone's
    QString name;
    int type = 0;
    int item = 0;
    Money percent; // 7 percent is 7.0000
};

struct Rates {
    Money overtime;
    Money holiday;
    Money shortfall;
    Money mission;
    int rows = 0;
};

struct Attendance {
    long long working = 0;
    long long overtime = 0;
    long long holiday = 0;
    long long shortfall = 0;
    long long mission = 0;
    int daysWorked = 0;
};

// " WHERE column IN (...)" for a short list of persons, else nothing (the
// rows are then filtered after reading).
QString personClause(const calc::WorkSelection& selection, const QString& column, QVariantList& values,
    const char* joiner = " WHERE ")
{
    const QString condition = selection.persons.condition(column, values);
    return condition.isEmpty() ? QString() : joiner + condition;
}

QSqlQuery runWith(db::Database& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = db.prepare(sql);
    q.setForwardOnly(true);
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);
    return q;
}

Money moneyOf(const QVariant& value)
{
    return MoneyFromValue(value).value_or(Money());
}

Money percentOf(const QVariant& value)
{
    // A float column: four places of a percentage are exact enough to round to.
    return Money::fromUnits(std::llround(value.toDouble() * Money::kScale));
}

QHash<int, Item> loadItems(db::Database& db)
{
    QHash<int, Item> items;
    QSqlQuery q = runWith(db, "SELECT id, Name, Type FROM FHEzafatKosor", {});
    while (q.next())
        items.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toInt()});
    return items;
}

QList<Amount> loadAmounts(db::Database& db, const calc::WorkSelection& selection)
{
    QVariantList values;
    const QString where = personClause(selection, "IOPERSONELSId", values);
    QSqlQuery q = runWith(db,
        "SELECT IOPERSONELSId, FHEzafatKosorId, " + MoneyColumnText("Mablagh")
            + ", NesbatKarkard FROM FHEzafatMablagh" + where + " ORDER BY IOPERSONELSId, id",
        values);
    QList<Amount> amounts;
    while (q.next()) {
        const int person = q.value(0).toInt();
        if (selection.persons.includes(person))
            amounts << Amount{person, q.value(1).toInt(), moneyOf(q.value(2)), q.value(3).toInt()};
    }
    return amounts;
}

QList<Coefficient> loadCoefficients(db::Database& db, const calc::WorkSelection& selection)
{
    QList<Coefficient> all;
    QSqlQuery general
        = runWith(db, "SELECT Name, Type, FHEzafatKosorId, Darsad FROM FHZarib ORDER BY id", {});
    while (general.next())
        all << Coefficient{0, general.value(0).toString(), general.value(1).toInt(), general.value(2).toInt(),
            percentOf(general.value(3))};
    QVariantList values;
    const QString where = personClause(selection, "IOPERSONELSId", values);
    QSqlQuery own = runWith(db,
        "SELECT IOPERSONELSId, Name, Type, FHEzafatKosorId, Darsad FROM FHZaribPerson" + where
            + " ORDER BY id",
        values);
    while (own.next()) {
        const int person = own.value(0).toInt();
        if (person > 0 && selection.persons.includes(person))
            all << Coefficient{person, own.value(1).toString(), own.value(2).toInt(), own.value(3).toInt(),
                percentOf(own.value(4))};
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
    QHash<int, Rates> rates;
    while (q.next()) {
        const int person = q.value(0).toInt();
        if (!selection.persons.includes(person))
            continue;
        Rates& r = rates[person];
        if (++r.rows == 1)
            r = {moneyOf(q.value(1)), moneyOf(q.value(2)), moneyOf(q.value(3)), moneyOf(q.value(4)), 1};
    }
    return rates;
}

QHash<int, Attendance> loadAttendance(db::Database& db, const calc::WorkSelection& selection)
{
    const auto sum
        = [&db](const char* column) { return "COALESCE(SUM(" + db.dialect().minutesOf(column) + "), 0)"; };
    // The result rows of day d have MDate in [d, d + 1).
    QVariantList values{
        db.dateTimeParam(selection.days.firstDate()), db.dateTimeParam(selection.days.lastDate() + 1)};
    const QString persons = personClause(selection, "PersonID", values, " AND ");
    QSqlQuery q = runWith(db,
        "SELECT PersonID, " + sum("Working") + ", " + sum("OverTimeAll") + ", " + sum("OverTimeHoliday")
            + ", " + sum("UnderTimeAll") + ", " + sum("Mamoryat")
            + ", COALESCE(SUM(IsKarkard), 0) FROM IOFILEREPORT WHERE MDate >= ? AND MDate < ?" + persons
            + " GROUP BY PersonID",
        values);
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

struct Person {
    int id = 0;
    QString code;
    QString firstName;
    QString lastName;
    QByteArray photo;
};

QList<Person> loadPersons(db::Database& db, const calc::WorkSelection& selection, bool withPhotos)
{
    QVariantList values;
    const QString where = personClause(selection, "PERSONELSID", values);
    QSqlQuery q = runWith(db,
        "SELECT PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES"
            + QString(withPhotos ? ", PERSONELSAX" : "") + " FROM IOPERSONELS" + where
            + " ORDER BY PERSONELSCODE, PERSONELSID",
        values);
    QList<Person> persons;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (!selection.persons.includes(id))
            continue;
        persons << Person{id, q.value(1).toString().trimmed(), q.value(2).toString(), q.value(3).toString(),
            withPhotos ? q.value(4).toByteArray() : QByteArray()};
    }
    return persons;
}

// Stops before anyone is paid twice: several rate rows of one person would
// each price the same minutes.
void refuseSeveralRates(const QHash<int, Rates>& rates, const QList<Person>& persons)
{
    QStringList named;
    for (const Person& p : persons)
        if (rates.value(p.id).rows > 1)
            named << QString("%1 %2 %3").arg(p.code, p.firstName, p.lastName).simplified();
    if (!named.isEmpty())
        throw UserError((QString(kSeveralRatesMessage) + "\n" + named.join("\n")).toStdString());
}

SlipDetail detailRow(int person, Money amount, int type, const QString& name, int nesbat)
{
    SlipDetail d;
    d.IOPERSONELSId = person;
    d.Ezafat = type == kAddition ? amount : Money();
    d.Kosor = type == kDeduction ? amount : Money();
    d.Name = name;
    d.Type = type;
    d.NesbatKarkard = nesbat;
    return d;
}

void scale(SlipDetail& d, const Attendance& a)
{
    switch (d.NesbatKarkard) {
    case kFixedAmount:
        d.Ezafat_ = d.Ezafat;
        d.Kosor_ = d.Kosor;
        break;
    case kPerDayWorked:
        d.Ezafat_ = d.Ezafat.scaled(a.daysWorked, 1);
        d.Kosor_ = d.Kosor.scaled(a.daysWorked, 1);
        break;
    case kPerHourWorked:
        // Multiplied before the division: 50,000 an hour for 9,630 minutes is 8,025,000.
        d.Ezafat_ = d.Ezafat.scaled(a.working, 60);
        d.Kosor_ = d.Kosor.scaled(a.working, 60);
        break;
    default:
        d.Ezafat_.reset();
        d.Kosor_.reset();
    }
}

QString moneyText(Money m)
{
    return PlainMoneyText(m);
}

} // namespace

QList<SlipDetail> SlipData::detailsOf(int personId) const
{
    QList<SlipDetail> rows;
    for (const SlipDetail& d : details)
        if (d.IOPERSONELSId == personId)
            rows << d;
    return rows;
}

SlipData ComputeSlips(db::Database& db, const calc::WorkSelection& selection, const SlipOptions& options)
{
    const QList<Person> persons = loadPersons(db, selection, options.withPhotos);
    const QHash<int, Rates> rates = loadRates(db, selection);
    refuseSeveralRates(rates, persons);
    const QHash<int, Item> items = loadItems(db);
    const QList<Amount> amounts = loadAmounts(db, selection);
    const QList<Coefficient> coefficients = loadCoefficients(db, selection);
    const QHash<int, Attendance> attendance = loadAttendance(db, selection);

    QHash<int, QList<const Amount*>> amountsOf;
    for (const Amount& a : amounts)
        if (items.contains(a.item))
            amountsOf[a.person] << &a;

    SlipData data;
    data.masters.reserve(persons.size());
    for (const Person& p : persons) {
        const qsizetype first = data.details.size();
        const QList<const Amount*> own = amountsOf.value(p.id);
        for (const Amount* a : own) {
            const Item& item = items[a->item];
            data.details << detailRow(p.id, a->mablagh, item.type, item.name, a->nesbat);
        }
        for (const bool general : {true, false})
            for (const Coefficient& c : coefficients) {
                if ((c.person == 0) != general || (!general && c.person != p.id))
                    continue;
                for (const Amount* a : own)
                    if (a->item == c.item)
                        // A derived item follows its base amount's proportion mode.
                        data.details << detailRow(
                            p.id, a->mablagh.percent(c.percent), c.type, c.name, a->nesbat);
            }
        const Attendance at = attendance.value(p.id);
        if (const auto r = rates.find(p.id); r != rates.end()) {
            data.details << detailRow(p.id, r->overtime.scaled(at.overtime, 1), kAddition, kOvertimeName, 0);
            data.details << detailRow(p.id, r->holiday.scaled(at.holiday, 1), kAddition, kHolidayWorkName, 0);
            data.details << detailRow(
                p.id, r->shortfall.scaled(at.shortfall, 1), kDeduction, kShortfallName, 0);
            data.details << detailRow(p.id, r->mission.scaled(at.mission, 1), kAddition, kMissionName, 0);
        }
        if (data.details.size() == first)
            continue; // nothing to pay or keep back: no slip
        SlipMaster m;
        m.PERSONELSID = p.id;
        m.PERSONELSCODE = p.code;
        m.PERSONELSFIRSTNAME = p.firstName;
        m.PERSONELSLASTNAMES = p.lastName;
        m.PERSONELSAX = p.photo;
        m.Karkard = at.working;
        m.EzafeKar = at.overtime;
        m.TatilKar = at.holiday;
        m.KasreKar = at.shortfall;
        m.Mamoryat = at.mission;
        m.IsKarkard = at.daysWorked;
        for (qsizetype i = first; i < data.details.size(); ++i) {
            SlipDetail& d = data.details[i];
            scale(d, at);
            m.Ezafat += d.Ezafat;
            m.Kosor += d.Kosor;
            m.Ezafat_ += d.Ezafat_.value_or(Money());
            m.Kosor_ += d.Kosor_.value_or(Money());
        }
        m.Hoghogh = m.Ezafat - m.Kosor;
        m.Hoghogh_ = m.Ezafat_ - m.Kosor_;
        data.masters << m;
    }
    return data;
}

QVariantMap FieldsOf(const SlipMaster& m)
{
    return {{"PERSONELSID", m.PERSONELSID}, {"PERSONELSCODE", m.PERSONELSCODE},
        {"PERSONELSFIRSTNAME", m.PERSONELSFIRSTNAME}, {"PERSONELSLASTNAMES", m.PERSONELSLASTNAMES},
        {"PERSONELSAX", m.PERSONELSAX}, {"Karkard", m.Karkard}, {"EzafeKar", m.EzafeKar},
        {"TatilKar", m.TatilKar}, {"KasreKar", m.KasreKar}, {"Mamoryat", m.Mamoryat},
        {"IsKarkard", m.IsKarkard}, {"Ezafat", moneyText(m.Ezafat)}, {"Kosor", moneyText(m.Kosor)},
        {"Hoghogh", moneyText(m.Hoghogh)}, {"Ezafat_", moneyText(m.Ezafat_)}, {"Kosor_", moneyText(m.Kosor_)},
        {"Hoghogh_", moneyText(m.Hoghogh_)}};
}

QVariantMap FieldsOf(const SlipDetail& d)
{
    const auto optional
        = [](const std::optional<Money>& m) { return m ? QVariant(moneyText(*m)) : QVariant(); };
    return {{"IOPERSONELSId", d.IOPERSONELSId}, {"Ezafat", moneyText(d.Ezafat)},
        {"Kosor", moneyText(d.Kosor)}, {"Name", d.Name}, {"Type", d.Type}, {"NesbatKarkard", d.NesbatKarkard},
        {"Ezafat_", optional(d.Ezafat_)}, {"Kosor_", optional(d.Kosor_)}};
}

} // namespace qelvan::payroll
