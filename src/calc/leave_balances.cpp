/*
 * Computes month-by-month leave balances for a scope of active employees and rebuilds
 * Tbl_BaghiMorkhasi from them, optionally recording a settlement for each employee. Employees are
 * loaded with their limits, then their kind-1 leave records and earlier settlements are attached
 * through an id index. LeaveBalances then turns each input into months up to the selection's last
 * day. All writes happen in one transaction after the old balance rows are deleted. Employees
 * without a hire date, or whose computation throws, get a warning line and are skipped.
 */
#include "calc/leave_balances.h"

#include "calc/engine/leave_balance.h"
#include "calendar/dz_jalali_calender.h"
#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/batch_insert.h"
#include "db/database.h"
#include "db/organisation.h"

#include <QHash>
#include <QSqlQuery>

#include <stdexcept>

namespace qelvan::calc {

namespace {

std::string text(const QVariant& v)
{
    // Null becomes an empty text.
    return v.isNull() ? std::string() : v.toString().toStdString();
}

int number(const QVariant& v)
{
    // Null becomes 0.
    return v.isNull() ? 0 : v.toInt();
}

BalanceReport run(db::Database& db, const WorkSelection& selection, bool settle)
{
    const PersonScope& scope = selection.scope;
    const QString toJalali = selection.days.lastText();
    const int minutesPerDay = db::MinutesPerWorkingDay(db);
    BalanceReport report;

    struct Person {
        int id;
        QString code;
        BalanceInput input;
    };
    std::vector<Person> persons;
    QHash<int, size_t> index;
    {
        QString sql = "SELECT PERSONELSID, PERSONELSCODE, PERSONELSTARIKHESTEKHDAM, MaxMamoryat, "
                      "ModMamoryat, Maxyear "
                      "FROM IOPERSONELS WHERE IsActive = 1";
        // The person and group scopes add a single placeholder, bound just below to scope.id,
        // while Everyone adds no filter.
        if (scope.kind == PersonScope::Kind::Person)
            sql += " AND PERSONELSID = ?";
        else if (scope.kind == PersonScope::Kind::Group)
            sql += " AND GROUPSID = ?";
        QSqlQuery q = db.prepare(sql + " ORDER BY PERSONELSID");
        if (scope.kind != PersonScope::Kind::Everyone)
            q.addBindValue(scope.id);
        db::Database::run(q);
        while (q.next()) {
            Person p{q.value(0).toInt(), q.value(1).toString(), {}};
            p.input.HireDate = text(q.value(2));
            p.input.MaxMamoryat = number(q.value(3));
            p.input.ModMamoryat = number(q.value(4));
            p.input.MaxYear = number(q.value(5));
            // index maps an employee id to their position in persons, so later queries can attach
            // rows without searching.
            index.insert(p.id, persons.size());
            persons.push_back(std::move(p));
        }
    }
    {
        QSqlQuery q
            = db.prepare("SELECT PERSONELSID, MAMORYATFROMDATE, MAMORYATTODATE, MAMORYATFROMH, MAMORYATTOH, "
                         "IsHour, Kasr FROM IOMORKHASI WHERE MORKHASIKINDID = 1 AND MAMORYATFROMDATE <= ?");
        // The first seven characters are kept as year and month, so leaves starting up to the
        // month's day 31 are read; for example, 1402/05/17 gives 1402/05/31.
        q.addBindValue(toJalali.trimmed().left(7) + "/31");
        db::Database::run(q);
        while (q.next()) {
            const auto found = index.constFind(q.value(0).toInt());
            if (found != index.constEnd())
                persons[*found].input.leaves.push_back({text(q.value(1)), text(q.value(2)), text(q.value(3)),
                    text(q.value(4)), number(q.value(5)) == 1, number(q.value(6))});
        }
    }
    {
        // The first settlement recorded for a month counts.
        QSqlQuery q = db.prepare("SELECT PERSONELSID, YearMonth, Minute FROM Tbl_CloseMorkhasi ORDER BY ID");
        db::Database::run(q);
        while (q.next()) {
            const auto found = index.constFind(q.value(0).toInt());
            if (found != index.constEnd())
                persons[*found].input.closed.emplace(text(q.value(1)), number(q.value(2)));
        }
    }

    db::Transaction tx(db);
    db.exec("DELETE FROM Tbl_BaghiMorkhasi");
    db::BatchInsert rows(
        db, "Tbl_BaghiMorkhasi", {"PERSONELSID", "YearMonth", "Days", "Hour", "Minute", "Baghimandeh"});
    db::BatchInsert closes(db, "Tbl_CloseMorkhasi", {"PERSONELSID", "YearMonth", "Minute", "Datesave"});
    TDzJalaliCalender calendar;
    // Settlements carry today's date as calendar text.
    const QString today = QString::fromStdString(calendar.DateTimeToJalali(DateTimeValue::now().days()));
    for (const Person& p : persons) {
        if (QString::fromStdString(p.input.HireDate).trimmed().isEmpty()) {
            report.warnings << p.code + kNoHireDateWarning;
            continue;
        }
        std::vector<BalanceMonth> months;
        try {
            // A throwing computation is taken as a bad hire date, and the employee gets a warning
            // line instead of rows.
            months = LeaveBalances(p.input, toJalali.trimmed().toStdString(), minutesPerDay);
        } catch (const std::exception&) {
            report.warnings << QString("%1    خطا در محاسبه مانده مرخصي: تاريخ شروع به کار %2 اشتباه است")
                                   .arg(p.code, QString::fromStdString(p.input.HireDate));
            continue;
        }
        ++report.persons;
        for (const BalanceMonth& m : months)
            rows.add({p.id, QString::fromStdString(m.YearMonth), m.usage.days, m.usage.hours, m.usage.minutes,
                static_cast<qint64>(m.balance)});
        // The settlement stores the balance of the last computed month only.
        if (settle && !months.empty()) {
            closes.add({p.id, QString::fromStdString(months.back().YearMonth),
                static_cast<qint64>(months.back().balance), today});
            ++report.settled;
        }
    }
    rows.flush();
    closes.flush();
    // rows counts balance rows, not settlement rows.
    report.rows = rows.written();
    tx.commit();
    return report;
}

} // namespace

BalanceReport ComputeLeaveBalances(db::Database& db, const WorkSelection& selection)
{
    return run(db, selection, false);
}

BalanceReport SettleLeave(db::Database& db, const WorkSelection& selection)
{
    return run(db, selection, true);
}

} // namespace qelvan::calc
