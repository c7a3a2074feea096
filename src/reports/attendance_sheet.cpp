/*
 * Writes the calculated attendance days of a work selection to a spreadsheet file, one block per
 * card with its name, a caption row and one row per day. It reads IOFILEREPORT over the
 * selection's days, filtered in SQL by the persons' condition and again in code by includes,
 * ordered by card and date. A path ending in .xlsx goes to WriteWorkbookRows. Any other path gets
 * tab-separated text in code page 1256, written through a PrivateSaveFile that is committed after
 * the last row. It returns the number of day rows and throws UserError when there are none.
 */
#include "reports/attendance_sheet.h"

#include "core/code_page.h"
#include "core/private_file.h"
#include "core/spreadsheet_cell.h"
#include "core/user_error.h"
#include "db/database.h"
#include "reports/report_output.h"

#include <QSqlQuery>
#include <QTime>

#include <cmath>

namespace qelvan::reports {

namespace {

// The order of kColumns fixes both the SELECT order after the five leading columns and the caption
// order.
struct SheetColumn {
    const char* column;
    const char* caption;
    bool time; // a stored time, written HH:mm
};

constexpr SheetColumn kColumns[] = {
    {"In1", "ورود", true},
    {"Out1", "خروج", true},
    {"In2", "ورود", true},
    {"Out2", "خروج", true},
    {"Working", "کارکرد", true},
    {"Morakhasi", "مدت مرخصي", true},
    {"MorkhasiName", "عنوان مرخصي", false},
    {"OverTimeAll", "اضافه کار", true},
    {"UnderTimeAll", "کسر کار", true},
    {"OverTimeHoliday", "تعطيل کار", true},
    {"Mamoryat", "ماموريت", true},
    {"MamoriatName", "عنوان ماموريت", false},
    {"IsKarkard", "کارکرد", false},
    {"IsGhayeb", "غيبت", false},
};

// Unlike the reports, the sheet writes the zero value as 00:00.
QString timeText(db::Database& db, const QVariant& value)
{
    if (value.isNull())
        return {};
    const double days = db.dateTimeValue(value);
    // The value is taken as days, with the time of day as the fraction: 0.75 gives 1080 minutes,
    // shown as 18:00. The small addition keeps a fraction just under a whole minute from being cut
    // down, and % 1440 guarantees an hour below 24.
    const int minutes = static_cast<int>((days - std::floor(days)) * 1440 + 1e-6) % 1440;
    return QTime(minutes / 60, minutes % 60).toString("HH:mm");
}

} // namespace

int WriteAttendanceSheet(db::Database& db, const calc::WorkSelection& selection, const QString& path)
{
    // The end is the day after the last day and is matched with <, so every time on the last day
    // is included.
    QVariantList values{
        db.dateTimeParam(selection.days.firstDate()), db.dateTimeParam(selection.days.lastDate() + 1)};
    QString where = "MDate >= ? AND MDate < ?";
    // condition may append its own bind values to values, which is why the binding loop runs after
    // it; an empty condition adds no clause.
    const QString persons = selection.persons.condition("PersonID", values);
    if (!persons.isEmpty())
        where += " AND " + persons;
    QStringList columns{"PersonID", "CardNo", "FullName", "Date", "Day"};
    for (const SheetColumn& c : kColumns)
        columns << c.column;
    QSqlQuery q = db.prepare(
        "SELECT " + columns.join(", ") + " FROM IOFILEREPORT WHERE " + where + " ORDER BY CardNo, MDate");
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);

    QStringList captions{"تاريخ", "روز"};
    for (const SheetColumn& c : kColumns)
        captions << c.caption;
    // A name ending in .xlsx asks for a workbook; any other keeps the
    // tab-separated text that older spreadsheet programs open as .xls.
    if (path.endsWith(".xlsx", Qt::CaseInsensitive)) {
        QList<QStringList> lines;
        QString card;
        int rows = 0;
        while (q.next()) {
            // Rows whose PersonID the selection does not include are skipped and not counted.
            if (!selection.persons.includes(q.value(0).toInt()))
                continue;
            // Rows come ordered by CardNo, so a change of card starts a new block: three empty
            // rows after the previous block, then a card-and-name row and the caption row.
            if (rows == 0 || q.value(1).toString() != card) {
                if (rows != 0)
                    lines << QStringList() << QStringList() << QStringList();
                card = q.value(1).toString();
                lines << QStringList{card, q.value(2).toString()} << captions;
            }
            QStringList line{q.value(3).toString(), q.value(4).toString()};
            // Values for kColumns start at query column 5, after PersonID, CardNo, FullName, Date
            // and Day.
            int at = 5;
            for (const SheetColumn& c : kColumns) {
                const QVariant v = q.value(at++);
                line << (c.time ? timeText(db, v) : v.toString());
            }
            lines << line;
            ++rows;
        }
        if (rows == 0)
            throw UserError(kNoCalculatedDaysMessage);
        WriteWorkbookRows(lines, path);
        return rows;
    }

    PrivateSaveFile file(path);
    if (!file.open())
        throw UserError("فايل ساخته نشد: " + path.toStdString(), file.errorString().toStdString());
    const QString captionLine = captions.join('\t') + "\t\r\n";
    QString text;
    QString card;
    bool first = true;
    int rows = 0;
    while (q.next()) {
        if (!selection.persons.includes(q.value(0).toInt()))
            continue;
        if (first || q.value(1).toString() != card) {
            if (!first)
                text += "\r\n\r\n\r\n";
            card = q.value(1).toString();
            // The card keeps its leading zeros as text: an apostrophe before it.
            const QString cardCell = TabSeparatedCell(card);
            // When TabSeparatedCell already begins the cell with an apostrophe, no second one is
            // added; otherwise card 00123 is written as '00123.
            text += (cardCell.startsWith('\'') ? cardCell : "'" + cardCell) + "\t"
                + TabSeparatedCell(q.value(2).toString()) + "\r\n" + captionLine;
            first = false;
        }
        QStringList line{TabSeparatedCell(q.value(3).toString()), TabSeparatedCell(q.value(4).toString())};
        int at = 5;
        for (const SheetColumn& c : kColumns) {
            const QVariant v = q.value(at++);
            line << (c.time ? timeText(db, v) : TabSeparatedCell(v.toString()));
        }
        text += line.join('\t') + "\r\n";
        ++rows;
        // Text is flushed to the file in chunks once it passes 65536 characters, so a long sheet
        // is never held whole in memory.
        if (text.size() > (1 << 16)) {
            file.write(EncodeCp1256(text));
            text.clear();
        }
    }
    // An empty sheet would pass for a month without work.
    if (rows == 0)
        throw UserError(kNoCalculatedDaysMessage);
    file.write(EncodeCp1256(text));
    // commit finishes the file; if it fails, the error reports the path and the file's error text.
    if (!file.commit())
        throw UserError("فايل نوشته نشد: " + path.toStdString(), file.errorString().toStdString());
    return rows;
}

} // namespace qelvan::reports
