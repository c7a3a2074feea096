/*
 * Writes rows straight into the payroll and attendance tables: people, items, amounts,
 * coefficients, per-person rates and daily attendance summaries. Every insert goes through one
 * helper that binds values by position and returns a RETURNING id when there is one. Enum values
 * go through StoredCode, and minute counts become date-time parameters as fractions of a day. Days
 * are offsets from the first day of month 7 of 1403. standard fills in the shared organisation and
 * keeps its item ids for the tests.
 */
#pragma once

// A small organisation with every kind of payroll row, on a scratch
// database of either engine.

#include "calc/work_selection.h"
#include "calendar/date_time_value.h"
#include "calendar/jalali_day_number.h"
#include "db/database.h"
#include "payroll/payroll_texts.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace qelvan::payroll::testing {

class PayrollFixture {
public:
    explicit PayrollFixture(db::Database& db)
        : db_(db)
        , first_(*EncodeJalaliDay(1403, 7, 1))
    {
    }

    int32_t firstDay() const { return first_; }

    void person(int id, const QString& code, const QString& first, const QString& last)
    {
        insert("INSERT INTO IOPERSONELS (PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES) "
               "VALUES (?, ?, ?, ?)",
            {id, code, first, last});
    }
    // Returns the new item's id, which insert reads back from the RETURNING clause.
    int item(const QString& name, ItemType type)
    {
        return insert(
            "INSERT INTO FHEzafatKosor (Name, Type) VALUES (?, ?) RETURNING id", {name, StoredCode(type)});
    }
    void amount(int person, int item, const QString& mablagh, Proportion proportion)
    {
        insert("INSERT INTO FHEzafatMablagh (IOPERSONELSId, FHEzafatKosorId, Mablagh, NesbatKarkard) VALUES "
               "(?, ?, ?, ?)",
            {person, item, mablagh, StoredCode(proportion)});
    }
    void coefficient(const QString& name, ItemType type, int item, double percent)
    {
        insert("INSERT INTO FHZarib (Name, Type, FHEzafatKosorId, Darsad) VALUES (?, ?, ?, ?)",
            {name, StoredCode(type), item, percent});
    }
    void personCoefficient(int person, const QString& name, ItemType type, int item, double percent)
    {
        insert("INSERT INTO FHZaribPerson (IOPERSONELSId, Name, Type, FHEzafatKosorId, Darsad) VALUES (?, ?, "
               "?, ?, ?)",
            {person, name, StoredCode(type), item, percent});
    }
    void rates(int person, const QVariant& overtime, const QVariant& holiday = {},
        const QVariant& shortfall = {}, const QVariant& mission = {})
    {
        insert(
            "INSERT INTO FHMablagahConst (IOPERSONELSId, MablaghEzafekar, MablaghTatilkar, MablaghKasrkar, "
            "MablaghMamoriat) VALUES (?, ?, ?, ?, ?)",
            {person, overtime, holiday, shortfall, mission});
    }

    struct Day {
        int person;
        int day; // 0 = the first day of the period
        int working = 0; // minutes
        int overtime = 0;
        int holiday = 0;
        int shortfall = 0;
        int mission = 0;
        bool worked = true;
    };
    void day(const Day& d)
    {
        // Minutes are stored as a fraction of a day: 90 gives 90 / 1440 = 0.0625.
        const auto minutes = [this](int m) { return db_.dateTimeParam(m / 1440.0); };
        insert("INSERT INTO IOFILEREPORT (PersonID, CardNo, MDate, Working, OverTimeAll, OverTimeHoliday, "
               "UnderTimeAll, Mamoryat, IsKarkard) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {d.person, QString("%1").arg(d.person, 8, 10, QChar('0')),
                db_.dateTimeParam(DayNumberToDateTime(first_ + d.day)), minutes(d.working),
                minutes(d.overtime), minutes(d.holiday), minutes(d.shortfall), minutes(d.mission),
                d.worked ? 1 : 0});
    }

    calc::WorkSelection month(calc::PersonScope scope = calc::PersonScope::everyone())
    {
        // The selection covers 30 days, from first_ to first_ + 29.
        return calc::ResolveSelection(db_, {first_, first_ + 29}, scope);
    }

    // The organisation of the payroll tests:
    // 1: a daily base of 100,000 over 22 days, a deduction-type item of
    //    1,000,000 with 7 percent of it as an addition and as a deduction, a
    //    coefficient of his own (10 percent of the base), 1,000 a minute of
    //    overtime over 90 minutes;
    // 2: the same daily base over 20 days and an hourly item of 50,000 over
    //    9,630 minutes;
    // 3: amounts and no attendance; 4: attendance and nothing else.
    void standard()
    {
        person(1, "00000001", "علي", "رضايي");
        person(2, "00000002", "مريم", "احمدي");
        person(3, "00000003", "حسن", "کريمي");
        person(4, "00000004", "زهرا", "نوري");
        base = item("حقوق پايه", ItemType::Addition);
        insurance = item("بيمه", ItemType::Deduction);
        hourly = item("حق ساعتي", ItemType::Addition);
        amount(1, base, "100000", Proportion::PerDayWorked);
        amount(1, insurance, "1000000", Proportion::Fixed);
        amount(2, base, "100000", Proportion::PerDayWorked);
        amount(2, hourly, "50000", Proportion::PerHourWorked);
        amount(3, base, "100000", Proportion::PerDayWorked);
        amount(3, hourly, "50000", Proportion::PerHourWorked);
        amount(3, insurance, "500000", Proportion::Fixed);
        coefficient("سهم کارفرما", ItemType::Addition, insurance, 7);
        coefficient("ماليات", ItemType::Deduction, insurance, 7);
        personCoefficient(1, "پاداش ويژه", ItemType::Addition, base, 10);
        rates(1, "1000", "0", "0", "0");
        for (int d = 0; d < 22; ++d)
            day({1, d, 480, d == 3 ? 90 : 0});
        for (int d = 0; d < 20; ++d)
            day({2, d, d == 0 ? 510 : 480});
        day({4, 0, 480});
    }

    int base = 0;
    int insurance = 0;
    int hourly = 0;

private:
    // Binds values in order and runs the statement. Returns the first column of a result row, or 0
    // when the statement returns none.
    int insert(const QString& sql, const QVariantList& values)
    {
        QSqlQuery q = db_.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        db::Database::run(q);
        return q.next() ? q.value(0).toInt() : 0;
    }

    // A reference: the fixture must not outlive the database passed in.
    db::Database& db_;
    // The day number of the period's first day, which Day::day offsets from.
    int32_t first_;
};

} // namespace qelvan::payroll::testing
