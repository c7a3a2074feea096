#pragma once

#include "punches/log_reader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qelvan::db {
class Database;
}

namespace qelvan::masterdata {

// Besides the columns of the employee table, a file names the employee's
// static shift by SHIFT_NO and the group by GROUPSCODE.
inline constexpr const char* kGroupCodeColumn = "GROUPSCODE";

struct RefusedRow {
    int line = 0; // of the file, the header being line 1
    QString reason;
};

struct PersonnelImport {
    int rows = 0; // employees in the file
    int stored = 0; // employees stored: all of them or, with a refusal or a dry run, none
    QList<RefusedRow> refused;
};

// Reads a CSV file of new employees: a header row naming its columns by their
// stored names, then one employee a line (a cell the export wrote as text
// with an apostrophe is read without it). Every row passes the checks of the
// employee window, and the look-ups it names must exist; one refused row
// refuses the file, and each refused line is reported. Otherwise every row is
// stored in one transaction (unless dryRun). A file that cannot be read at
// all (no header, an unknown column) throws UserError.
PersonnelImport ImportPersonnel(
    db::Database& db, const QByteArray& file, const punches::MarkerCards& markers, bool dryRun);

// The columns written by the export, in order. Passwords are never written.
QStringList PersonnelFileColumns();
// Every employee in the import's layout: UTF-8 with its byte-order mark,
// CR LF line ends, a cell a spreadsheet would run as a formula written as
// text (SpreadsheetCell; the import reads it back as it was); `rows` gets the
// number of employees written.
QByteArray ExportPersonnel(db::Database& db, int* rows = nullptr);

} // namespace qelvan::masterdata
