#pragma once

#include "calc/work_selection.h"
#include "exports/export_layouts.h"

#include <QList>
#include <QString>

#include <optional>

namespace qelvan::db {
class Database;
}

namespace qelvan::exports {

// A spreadsheet column's header after the renames the accounting package
// expects ("کارکرد_ساعت" reads "کارکرد ساعتي").
QString SheetHeader(const QString& caption);
// "'" is not part of these: the cell is a text cell with the quote prefix.
// m / 60 with at least three digits, a colon, m % 60 with two: 045:30.
QString DurationText(long long minutes);
// Days with at least two digits, a colon, the duration of the hourly part: 02:005:30.
QString CombinedLeaveText(long long days, long long minutes);

// One cell of the sheet: a text, with the quote prefix for the duration texts,
// or a count.
struct SheetCell {
    enum class Kind { Text, QuotedText, Number, Empty };
    Kind kind = Kind::Empty;
    QString text;
    long long number = 0;
};

struct SheetTable {
    QStringList headers;
    QList<QList<SheetCell>> rows;
};

// The totals of the selection's persons in the columns of the stored layout
// (ColNo order), by card number. Refuses a layout row whose source the sheet
// has not, naming it. An empty layout gives no columns.
SheetTable LoadSheetTable(db::Database& db, const calc::WorkSelection& selection);
SheetTable SheetTableFor(
    db::Database& db, const calc::WorkSelection& selection, const QList<SummaryColumn>& layout);

// Writes the table as a right-to-left workbook; the file appears whole or not
// at all. Throws UserError.
void WriteWorkbook(const QString& path, const SheetTable& table);

// Loads and writes; false (no file) when the layout has no rows.
bool ExportWorkbook(db::Database& db, const calc::WorkSelection& selection, const QString& path);

} // namespace qelvan::exports
