/*
 * Turns a ResultRow into the column values of IOFILEREPORT, and deletes a day range of that table.
 * ResultColumns fixes the column order. ResultValues builds the bind values for a prepared
 * statement, and WriteResultValues writes the same values through a RowWriter, so all three must
 * list the columns in the same order. Durations in milliseconds become fractions of a day, and
 * some texts are cut to their column widths. DeleteResults removes the rows of a range, either for
 * everyone or for a list of person ids.
 */
#include "calc/result_store.h"

#include "calendar/jalali_day_number.h"
#include "db/database.h"
#include "db/dialect.h"

#include <QSqlQuery>

#include <algorithm>
#include <string_view>

namespace qelvan::calc {

namespace {

// Durations are stored as fractions of a day: 6 hours is 21,600,000 ms, which gives 0.25.
constexpr double kMsPerDay = 86'400'000.0;

QVariant duration(const db::Database& db, Millis value)
{
    return db.dateTimeParam(static_cast<double>(value) / kMsPerDay);
}

// Fits a text into its column (a name longer than the column would be
// refused by the server).
QString fitted(const std::string& text, int length)
{
    // The length counts UTF-16 units, as QString::size() does. For example, a 12-character card
    // number keeps its first 10.
    const QString s = QString::fromStdString(text);
    return s.size() > length ? s.left(length) : s;
}

// fitted() on UTF-8: at most `length` UTF-16 units, whole characters.
std::string_view fittedUtf8(const std::string& text, int length)
{
    // Steps over UTF-8 sequences by their lead byte and counts UTF-16 units: 1 byte below 0x80, 2
    // below 0xE0, 3 below 0xF0, otherwise 4. A 4-byte character is a surrogate pair and counts as
    // 2 units.
    int units = 0;
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const int needed = bytes == 4 ? 2 : 1;
        // A character that would pass the limit stops the cut before it. With length 3, "ab"
        // followed by a 4-byte character keeps "ab", since 2 + 2 > 3.
        if (units + needed > length)
            break;
        units += needed;
        at += bytes;
    }
    // min() keeps the cut within `text` when its last sequence is shorter than its lead byte
    // claims. The view points into `text` and is valid only while `text` lives.
    return std::string_view(text).substr(0, std::min(at, text.size()));
}

} // namespace

const QStringList& ResultColumns()
{
    // Built once, on the first call, and returned by reference afterwards.
    static const QStringList columns = [] {
        QStringList c{"PersonID", "CardNo", "FullName", "MDate", "Date", "Day"};
        // In and Out alternate from In1/Out1 to In15/Out15, matching the order in which both
        // writers emit r.InOut.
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
    // The card number and name are cut to 10 and 50 units, and MDate is the day number converted
    // to a date-time.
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

void WriteResultValues(db::RowWriter& w, const ResultRow& r)
{
    // Writes the same fraction of a day as duration() does, without going through a QVariant.
    auto duration = [&w](Millis value) { w.dateTime(static_cast<double>(value) / kMsPerDay); };
    w.integer(r.PersonID);
    // The cuts follow fitted(): 10 units for the card, 50 for the name, 3 for the flag and 50 for
    // the kind names, without splitting a character.
    w.text(fittedUtf8(r.CardNo, 10));
    w.text(fittedUtf8(r.FullName, 50));
    w.dateTime(DayNumberToDateTime(r.Day));
    w.text(r.Date);
    w.text(r.DayName);
    for (Millis t : r.InOut)
        duration(t);
    w.text(r.ShiftName);
    for (Millis t : {r.ShiftLen, r.Working, r.OverTimeFirst, r.OverTimeLast, r.OverTimeAll, r.Delay, r.Hurry,
             r.UnderTimeAll})
        duration(t);
    w.text(fittedUtf8(r.Flag, 3));
    w.integer(r.DayType);
    for (Millis t :
        {r.Morakhasi, r.Mamoryat, r.MorEstehgagi, r.MorEstelaji, r.MorBiHoghogh, r.MorEstehgagiMande,
            r.MorEstelajiMande, r.MorBiHoghoghMande, r.MorakhasiLeft, r.OverTimeHoliday})
        duration(t);
    w.integer(r.IsGhayeb);
    for (Millis t : {r.MorEstehgagiMandeFinal, r.MorEstelajiMandeFinal, r.MorBiHoghoghMandeFinal})
        duration(t);
    w.integer(r.IsKarkard);
    w.integer(r.IsHourMorkhasi);
    w.integer(r.IsHourMamoriat);
    w.text(fittedUtf8(r.MorkhasiName, 50));
    w.text(fittedUtf8(r.MamoriatName, 50));
    duration(r.Hozor);
}

void DeleteResults(db::Database& db, int32_t first, int32_t last, const PersonFilter& filter)
{
    // The range is half-open up to the start of day `last + 1`, so rows at any time of the day
    // `last` are included. For example, first == last deletes one whole day.
    const QVariant from = db.dateTimeParam(DayNumberToDateTime(first));
    const QVariant to = db.dateTimeParam(DayNumberToDateTime(last + 1));
    const QString range = "DELETE FROM IOFILEREPORT WHERE MDate >= ? AND MDate < ?";
    if (filter.isEveryone()) {
        // When the table holds no other rows, emptying it is the same delete
        // and the engine may do it without visiting each row.
        QSqlQuery others
            = db.prepare("SELECT 1 FROM IOFILEREPORT WHERE MDate < ? OR MDate >= ? OR MDate IS NULL LIMIT 1");
        // Probes for any row outside the range or with a NULL MDate. A single such row keeps the
        // ranged delete.
        others.addBindValue(from);
        others.addBindValue(to);
        db::Database::run(others);
        const bool onlyThese = !others.next();
        // Releases the probe's result before the delete runs on the same connection.
        others.finish();
        if (onlyThese) {
            db.exec("DELETE FROM IOFILEREPORT");
            return;
        }
        QSqlQuery q = db.prepare(range);
        q.addBindValue(from);
        q.addBindValue(to);
        db::Database::run(q);
        return;
    }
    // Long lists go in slices, each within the engines' parameter limits.
    const QList<int>& ids = filter.ids();
    // Each slice of ids gets its own statement, with the two dates bound first and the slice's
    // person condition after them. For example, 1,200 ids run three deletes of 500, 500 and 200
    // ids. An empty list deletes nothing.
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
