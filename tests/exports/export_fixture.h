/*
 * Base fixture for the export tests: on top of `EngineTest` it opens a `db::Database` on the
 * scratch database and fixes day 0 at 1403/07/01. Helpers insert personnel, daily result rows and
 * leave records by SQL. Summary layout columns go in either through `SummaryLayoutService`, which
 * checks them, or by a raw insert, which does not. `days()` resolves a run of consecutive days
 * from day 0, and `bytesOf` reads a file's raw bytes for exact comparison. Derived fixtures call
 * `ExportTest::SetUp` first and return at once when `IsSkipped()` holds, since `db_` is then null.
 */
#pragma once

// A small organisation's month for the export tests: result rows, leave
// records and the two layouts, on either engine.

#include "calc/work_selection.h"
#include "calendar/jalali_day_number.h"
#include "db/database.h"
#include "exports/export_layouts.h"
#include "support/test_database.h"

#include <QFile>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qelvan::exports {

class ExportTest : public testing::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        // Every helper below goes through this connection; it stays null when the engine was
        // skipped.
        db_ = std::make_unique<db::Database>(scratch().open());
        // The dereference assumes the date encodes, which holds for this fixed valid date; all
        // `Day::day` offsets count from this number.
        first_ = *EncodeJalaliDay(1403, 7, 1);
    }

    // One row of `IOFILEREPORT` as the helpers write it.
    struct Day {
        int person;
        // Offset in days from `first_`.
        int day; // 0 = 1403/07/01
        int working = 0; // minutes
        int over = 0;
        bool absent = false;
        // Stored like the times, as a fraction of a day; left unset it binds NULL.
        std::optional<int> hourlyLeave = {}; // MorkhasiSaati, minutes; none = NULL
        // Bound as a plain integer, not as a time.
        std::optional<int> dailyLeave = {}; // MorkhasiRoozaneh
    };

    void addPerson(int id, const QString& card, const QString& first, const QString& last)
    {
        QSqlQuery q = db_->prepare("INSERT INTO IOPERSONELS (PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, "
                                   "PERSONELSLASTNAMES) VALUES (?, ?, ?, ?)");
        // Bound in the column order of the insert.
        for (const QVariant& v : QVariantList{id, card, first, last})
            q.addBindValue(v);
        db::Database::run(q);
    }

    void addDays(const QString& card, const QString& name, std::initializer_list<Day> days)
    {
        for (const Day& d : days) {
            QSqlQuery q = db_->prepare(
                "INSERT INTO IOFILEREPORT (PersonID, CardNo, FullName, MDate, Date, Working, OverTimeAll, "
                "IsGhayeb, IsKarkard, MorkhasiSaati, MorkhasiRoozaneh) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?)");
            q.addBindValue(d.person);
            q.addBindValue(card);
            q.addBindValue(name);
            // `MDate` gets the day number as a date-time parameter, while `Date` gets the same day
            // as Jalali text.
            q.addBindValue(db_->dateTimeParam(DayNumberToDateTime(first_ + d.day)));
            q.addBindValue(QString::fromStdString(DayNumberToJalali(first_ + d.day)));
            // Minutes become fractions of a day: 480 / 1440 = 0.333… (8 hours), 45 / 1440 =
            // 0.03125.
            q.addBindValue(db_->dateTimeParam(d.working / 1440.0));
            q.addBindValue(db_->dateTimeParam(d.over / 1440.0));
            // `IsGhayeb` and `IsKarkard` are always opposite: 1/0 for an absent day, 0/1
            // otherwise.
            q.addBindValue(d.absent ? 1 : 0);
            q.addBindValue(d.absent ? 0 : 1);
            q.addBindValue(d.hourlyLeave ? db_->dateTimeParam(*d.hourlyLeave / 1440.0) : QVariant());
            q.addBindValue(d.dailyLeave ? QVariant(*d.dailyLeave) : QVariant());
            db::Database::run(q);
        }
    }

    // A leave record: daily when `from`/`to` times are empty.
    void addLeave(int person, int kind, const QString& fromDate, const QString& toDate,
        const QString& fromTime = {}, const QString& toTime = {})
    {
        QSqlQuery q = db_->prepare(
            "INSERT INTO IOMORKHASI (PERSONELSID, MORKHASIKINDID, MAMORYATFROMDATE, MAMORYATTODATE, "
            "MAMORYATFROMH, MAMORYATTOH, IsHour) VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (const QVariant& v :
            QVariantList{person, kind, fromDate, toDate, fromTime, toTime, fromTime.isEmpty() ? 0 : 1})
            q.addBindValue(v);
        db::Database::run(q);
    }

    void addSummaryColumn(int colNo, const QString& field, int width, const QString& fill = {}, int align = 0,
        const QString& separator = {}, int format = 0)
    {
        SummaryLayoutService service(*db_);
        services::Record r{{"ColNo", colNo}, {"fldName", field}, {"fldLen", width}, {"Seprator", separator},
            {"fillSpaceChar", fill}, {"Align", align}, {"Format", format}};
        // The service checks the row; the tests show an unknown source name makes it throw
        // `UserError`.
        service.save(r, true);
    }

    // A summary layout row as another program may have stored it: unchecked.
    void storeSummaryColumn(int colNo, const QString& field, int width)
    {
        // Separator and fill are empty, align and format are 0. Writing directly skips the
        // service's checks, so tests can store names the service would refuse.
        QSqlQuery q = db_->prepare("INSERT INTO IOExportTextFormat (ColNo, fldName, fldLen, Seprator, "
                                   "fillSpaceChar, Align, Format) VALUES (?, ?, ?, '', '', 0, 0)");
        for (const QVariant& v : QVariantList{colNo, field, width})
            q.addBindValue(v);
        db::Database::run(q);
    }

    // The range is inclusive: `days(3)` covers 1403/07/01 to 1403/07/03.
    calc::WorkSelection days(int count, calc::PersonScope scope = calc::PersonScope::everyone())
    {
        return calc::ResolveSelection(*db_, {first_, first_ + count - 1}, scope);
    }

    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        // A missing file gives "<missing>" rather than empty bytes, so it can never match an
        // expected empty output.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    std::unique_ptr<db::Database> db_;
    int32_t first_ = 0;
};

} // namespace qelvan::exports
