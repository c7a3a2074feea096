#include "calc/result_store.h"

#include "calendar/jalali_day_number.h"
#include "db/database.h"

#include <QSqlQuery>

namespace qelvan::calc {

namespace {

constexpr double kMsPerDay = 86'400'000.0;

QVariant duration(const db::Database& db, Millis value)
{
    return db.dateTimeParam(static_cast<double>(value) / kMsPerDay);
}

// Fits a text into its column (a name longer than the column would be
// refused by the server).
QString fitted(const std::string& text, int length)
{
    const QString s = QString::fromStdString(text);
    return s.size() > length ? s.left(length) : s;
}

} // namespace

const QStringList& ResultColumns()
{
    static const QStringList columns = [] {
        QStringList c{"PersonID", "CardNo", "FullName", "MDate", "Date", "Day"};
        for (int i = 1; i <= 15; ++i)
            c << QString("In%1").arg(i) << QString("Out%1").arg(i);
        c << "ShiftName"
          << "ShiftLen"
          << "Working"
          << "OverTimeFirst"
          << "OverTimeLast"
          << "OverTimeAll"
          << "Delay"
          << "Hurry"
          << "UnderTimeAll"
          << "Flag"
          << "DayType"
          << "Morakhasi"
          << "Mamoryat"
          << "MorEstehgagi"
          << "MorEstelaji"
          << "MorBiHoghogh"
          << "MorEstehgagiMande"
          << "MorEstelajiMande"
          << "MorBiHoghoghMande"
          << "MorakhasiLeft"
          << "OverTimeHoliday"
          << "IsGhayeb"
          << "MorEstehgagiMandeFinal"
          << "MorEstelajiMandeFinal"
          << "MorBiHoghoghMandeFinal"
          << "IsKarkard"
          << "IsHourMorkhasi"
          << "IsHourMamoriat"
          << "MorkhasiName"
          << "MamoriatName"
          << "Hozor";
        return c;
    }();
    return columns;
}

QVariantList ResultValues(const db::Database& db, const ResultRow& r)
{
    QVariantList v;
    v.reserve(ResultColumns().size());
    v << r.PersonID << fitted(r.CardNo, 10) << fitted(r.FullName, 50)
      << db.dateTimeParam(DayNumberToDateTime(r.Day)) << QString::fromStdString(r.Date)
      << QString::fromStdString(r.DayName);
    for (Millis t : r.InOut)
        v << duration(db, t);
    v << QString::fromStdString(r.ShiftName) << duration(db, r.ShiftLen) << duration(db, r.Working)
      << duration(db, r.OverTimeFirst) << duration(db, r.OverTimeLast) << duration(db, r.OverTimeAll)
      << duration(db, r.Delay) << duration(db, r.Hurry) << duration(db, r.UnderTimeAll) << fitted(r.Flag, 3)
      << r.DayType << duration(db, r.Morakhasi) << duration(db, r.Mamoryat) << duration(db, r.MorEstehgagi)
      << duration(db, r.MorEstelaji) << duration(db, r.MorBiHoghogh) << duration(db, r.MorEstehgagiMande)
      << duration(db, r.MorEstelajiMande) << duration(db, r.MorBiHoghoghMande)
      << duration(db, r.MorakhasiLeft) << duration(db, r.OverTimeHoliday) << r.IsGhayeb
      << duration(db, r.MorEstehgagiMandeFinal) << duration(db, r.MorEstelajiMandeFinal)
      << duration(db, r.MorBiHoghoghMandeFinal) << r.IsKarkard << r.IsHourMorkhasi << r.IsHourMamoriat
      << fitted(r.MorkhasiName, 50) << fitted(r.MamoriatName, 50) << duration(db, r.Hozor);
    return v;
}

void DeleteResults(db::Database& db, int32_t first, int32_t last, const PersonFilter& filter)
{
    const QVariant from = db.dateTimeParam(DayNumberToDateTime(first));
    const QVariant to = db.dateTimeParam(DayNumberToDateTime(last + 1));
    const QString range = "DELETE FROM IOFILEREPORT WHERE MDate >= ? AND MDate < ?";
    if (filter.isEveryone()) {
        QSqlQuery q = db.prepare(range);
        q.addBindValue(from);
        q.addBindValue(to);
        db::Database::run(q);
        return;
    }
    // Long lists go in slices, each within the engines' parameter limits.
    const QList<int>& ids = filter.ids();
    constexpr qsizetype slice = 500;
    for (qsizetype start = 0; start < ids.size(); start += slice) {
        const QList<int> part = ids.mid(start, slice);
        QVariantList values{from, to};
        const QString condition = PersonFilter::only(part).condition("PersonID", values);
        QSqlQuery q = db.prepare(range + " AND " + condition);
        for (const QVariant& v : values)
            q.addBindValue(v);
        db::Database::run(q);
    }
}

} // namespace qelvan::calc
