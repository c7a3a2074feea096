/*
 * Adds a fourth employee, who has left, to a database that already holds employees 1 to 3, and
 * gives those three an active flag and a hire date. It then inserts three leave kinds and two
 * mission kinds, and the leave and mission records that use them. One lambda writes both record
 * tables, choosing the kind and Kasr column names by table. The function ends with monthly
 * Tbl_BaghiMorkhasi rows and one Tbl_CloseMorkhasi row. Every record refers to kind ids and person
 * ids set explicitly here or earlier.
 */
#pragma once

// Leave, mission, balance and settlement rows in 1403 for the report
// fixture's three employees, and a fourth who has left.

#include "calendar/jalali_day_number.h"
#include "db/database.h"

#include <QSqlQuery>
#include <QString>

namespace qelvan::reports {

inline void AddLeaveFixture(db::Database& db)
{
    // Explicit id 4, inactive, with a PERSONELSTARIKHTARK of 1403/06/01; the update's id < 4
    // condition leaves this row inactive.
    db.exec("INSERT INTO IOPERSONELS (PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES, "
            "PERSONELSTARIKHTARK, IsActive) VALUES (4, '00000004', 'رفته', 'پيشين', '1403/06/01', 0)");
    db.exec(
        "UPDATE IOPERSONELS SET IsActive = 1, PERSONELSTARIKHESTEKHDAM = '1400/01/01' WHERE PERSONELSID < 4");
    // Kind ids are given explicitly because the records below refer to them by number.
    db.exec("INSERT INTO IOMORKHASIKIND (MORKHASIKINDID, MORKHASIKINDNAME, permitTime, unit) VALUES "
            "(1, 'استحقاقي', 14400, 2)");
    db.exec("INSERT INTO IOMORKHASIKIND (MORKHASIKINDID, MORKHASIKINDNAME, permitTime, unit) VALUES "
            "(2, 'استعلاجي', 960, 1)");
    db.exec("INSERT INTO IOMORKHASIKIND (MORKHASIKINDID, MORKHASIKINDNAME, permitTime, unit) VALUES "
            "(3, 'بدون حقوق', 0, 1)");
    db.exec("INSERT INTO IOMAMORIYATKIND (MAMORIYATKINDID, MAMORIYATKINDNAME) VALUES (1, 'داخل شهر')");
    db.exec("INSERT INTO IOMAMORIYATKIND (MAMORIYATKINDID, MAMORIYATKINDNAME) VALUES (2, 'خارج از شهر')");

    // Writes one row into IOMORKHASI or IOMAMORYAT. Any table name other than exactly IOMORKHASI
    // gets the column names MAMORIYATKINDID and kasr, and the ten bound values must follow the
    // column order.
    const auto record = [&db](const QString& table, int person, int kind, const QString& from,
                            const QString& to, const QString& fromTime, const QString& toTime, int kasr) {
        const bool leave = table == "IOMORKHASI";
        QSqlQuery q = db.prepare("INSERT INTO " + table + " (PERSONELSID, "
            + (leave ? "MORKHASIKINDID" : "MAMORIYATKINDID")
            + ", MAMORYATFROMDATE, MAMORYATTODATE, MAMORYATFROMH, MAMORYATTOH, IsHour, AzDate, ToDate, "
            + (leave ? "Kasr" : "kasr") + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        q.addBindValue(person);
        q.addBindValue(kind);
        q.addBindValue(from);
        q.addBindValue(to);
        q.addBindValue(fromTime);
        q.addBindValue(toTime);
        // IsHour is 1 only when a start time is given: the 10:00 to 12:30 row gets 1, and rows
        // passing {} get 0.
        q.addBindValue(fromTime.isEmpty() ? 0 : 1);
        // AzDate and ToDate hold the start of each day, with no time fraction added.
        q.addBindValue(db.dateTimeParam(DayNumberToDateTime(JalaliToDayNumber(from.toStdString()))));
        q.addBindValue(db.dateTimeParam(DayNumberToDateTime(JalaliToDayNumber(to.toStdString()))));
        q.addBindValue(kasr);
        db::Database::run(q);
    };
    // Across Shahrivar and Mehr: two days in each.
    record("IOMORKHASI", 1, 1, "1403/06/30", "1403/07/02", {}, {}, 0);
    // An hourly leave on 1403/07/02, the last day of the long leave above.
    record("IOMORKHASI", 1, 1, "1403/07/02", "1403/07/02", "10:00", "12:30", 30);
    record("IOMORKHASI", 2, 2, "1403/07/01", "1403/07/01", {}, {}, 0);
    record("IOMORKHASI", 3, 3, "1403/07/03", "1403/07/03", "08:00", "09:45", 0);
    // Three days of a yearly allowance in one month.
    record("IOMORKHASI", 3, 1, "1403/07/05", "1403/07/07", {}, {}, 0);
    // Person 4's record is dated after the 1403/06/01 on his own row.
    record("IOMORKHASI", 4, 1, "1403/07/01", "1403/07/01", {}, {}, 0);
    record("IOMAMORYAT", 1, 1, "1403/07/01", "1403/07/02", {}, {}, 0);
    record("IOMAMORYAT", 2, 2, "1403/07/03", "1403/07/03", "09:00", "11:15", 30);
    record("IOMAMORYAT", 4, 1, "1403/07/02", "1403/07/02", {}, {}, 0);

    // Balances for 1403/07 for all four people, one of them negative and one zero.
    db.exec(
        "INSERT INTO Tbl_BaghiMorkhasi (PERSONELSID, YearMonth, Baghimandeh) VALUES (1, '1403/07', -500)");
    db.exec("INSERT INTO Tbl_BaghiMorkhasi (PERSONELSID, YearMonth, Baghimandeh) VALUES (2, '1403/07', 610)");
    db.exec("INSERT INTO Tbl_BaghiMorkhasi (PERSONELSID, YearMonth, Baghimandeh) VALUES (3, '1403/07', 0)");
    db.exec("INSERT INTO Tbl_BaghiMorkhasi (PERSONELSID, YearMonth, Baghimandeh) VALUES (4, '1403/07', 100)");
    // Person 1 also has a 1403/06 row with a different value, so two of his months differ.
    db.exec("INSERT INTO Tbl_BaghiMorkhasi (PERSONELSID, YearMonth, Baghimandeh) VALUES (1, '1403/06', 999)");
    // A single closing row, for person 3 in 1403/06.
    db.exec("INSERT INTO Tbl_CloseMorkhasi (PERSONELSID, YearMonth, Minute, Datesave) VALUES "
            "(3, '1403/06', 1000, '1403/06/31')");
}

} // namespace qelvan::reports
