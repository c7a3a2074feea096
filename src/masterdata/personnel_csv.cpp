/*
 * Moves employees between the database and a CSV file. Import turns the header into stored column
 * names and opens a write transaction unless it is a dry run. It then reads the keys of every
 * look-up column and the group codes once. Each line is mapped cell by cell onto a vector laid out
 * like PersonnelColumns(), checked by NewEmployees, against the look-ups and for a repeated code,
 * and held for storing. One refused line keeps the whole file from being stored, though every line
 * is still checked and reported. Export writes the same layout back, with the group's code in
 * place of its id.
 */
#include "masterdata/personnel_csv.h"

#include "core/spreadsheet_cell.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/work_lock.h"
#include "masterdata/csv.h"
#include "masterdata/personnel.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <optional>
#include <vector>

namespace qelvan::masterdata {

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

// A header cell as the column it names; empty when it names none.
QString columnNamed(const QString& header)
{
    // Personnel columns are matched first through FindPersonnelColumn; the shift and group-code
    // columns, which are not employee columns, are then matched without regard to case and
    // returned in their own spelling.
    const QString name = header.trimmed();
    if (const PersonnelColumn* c = FindPersonnelColumn(name))
        return c->column;
    for (const char* extra : {kShiftField, kGroupCodeColumn})
        if (name.compare(extra, Qt::CaseInsensitive) == 0)
            return extra;
    return {};
}

QStringList readHeader(const CsvRecord& header)
{
    // These columns are refused by name with their own message rather than as unknown. After that,
    // each header cell must name a known column exactly once, and the code, first name and last
    // name columns must all be present. The result keeps the file's column order, and every later
    // row is read by it.
    static const QStringList notFromFiles{
        "PERSONELSID", "PERSONELSAX", "PERSONELSFINGER0", "PERSONELSFINGER1", "PERSONELSFINGER2"};
    QStringList columns;
    for (const QString& cell : header.fields) {
        const QString name = cell.trimmed();
        for (const QString& refused : notFromFiles)
            if (name.compare(refused, Qt::CaseInsensitive) == 0)
                throw UserError(text(QString("ستون %1 را نمي توان از فايل وارد کرد").arg(refused)));
        const QString column = columnNamed(name);
        if (column.isEmpty())
            throw UserError(text(QString("ستون ناشناخته در سطر عنوان: %1").arg(name)));
        // The check compares resolved names, so two spellings that resolve to one column are
        // refused as a repeat.
        if (columns.contains(column))
            throw UserError(text(QString("ستون %1 دو بار در سطر عنوان آمده است").arg(column)));
        columns << column;
    }
    for (const char* required : {"PERSONELSCODE", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES"})
        if (!columns.contains(required))
            throw UserError(text(QString("ستون %1 در سطر عنوان نيست").arg(required)));
    return columns;
}

// The keys each look-up of the file may take, read once.
QHash<QString, QSet<QString>> lookupKeys(db::Database& db, const QStringList& columns)
{
    // Only Choice columns get an entry, keyed by their resolved name. Each set holds every key of
    // the look-up table as text, so a cell is later checked by its text form. A Choice column
    // whose table is empty still gets an empty set, which refuses any non-null value.
    QHash<QString, QSet<QString>> keys;
    for (const QString& column : columns) {
        const PersonnelColumn* c = FindPersonnelColumn(column);
        if (!c || c->kind != PersonnelKind::Choice)
            continue;
        QSqlQuery q = db.prepare("SELECT " + c->lookup.key + " FROM " + c->lookup.table);
        db::Database::run(q);
        QSet<QString>& set = keys[column];
        while (q.next())
            set.insert(q.value(0).toString());
    }
    return keys;
}

QHash<QString, int> groupsByCode(db::Database& db)
{
    // Codes are trimmed and blank ones skipped. Reading in GROUPSID order and keeping the first
    // insertion makes a code shared by several groups resolve to the lowest id: groups 4 and 9
    // both coded A give A to 4.
    QHash<QString, int> groups;
    QSqlQuery q = db.prepare("SELECT GROUPSCODE, GROUPSID FROM IOGROUPS ORDER BY GROUPSID");
    db::Database::run(q);
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        if (!code.isEmpty() && !groups.contains(code))
            groups.insert(code, q.value(1).toInt());
    }
    return groups;
}

} // namespace

PersonnelImport ImportPersonnel(
    db::Database& db, const QByteArray& file, const punches::MarkerCards& markers, bool dryRun)
{
    // The bytes are decoded and the delimiter is chosen from the whole content before any record
    // is read.
    const QString content = DecodeTextFile(file);
    // Record by record: a large file is never held as records.
    CsvReader reader(content, CsvDelimiter(content));
    CsvRecord row;
    // A file with no record at all has no header and is refused as a whole, with nothing counted.
    if (!reader.next(row))
        throw UserError("فايل سطر عنوان ندارد");
    const QStringList columns = readHeader(row);
    // What the checks read stays as it is until the employees are stored.
    std::optional<db::Transaction> tx;
    // The transaction opens before the look-ups and group codes are read, so the checks see the
    // data the rows are stored into. A dry run opens none; the optional is only dereferenced on
    // the storing path, which a dry run never reaches.
    if (!dryRun)
        tx.emplace(db, db::Transaction::WriteNow{db::kWorkLockWait});
    const QHash<QString, QSet<QString>> keys = lookupKeys(db, columns);
    const QHash<QString, int> groups = groupsByCode(db);

    // Where each cell of a line goes: a column of the employee (its place in
    // PersonnelColumns()), the shift or the group's code.
    constexpr int kShift = -1, kGroup = -2;
    const auto& personnel = PersonnelColumns();
    // Returns the column's index in PersonnelColumns(), or -3, distinct from both markers, when no
    // personnel column has that name.
    auto placeOf = [&](const QString& column) {
        for (size_t i = 0; i < personnel.size(); ++i)
            if (personnel[i].column == column)
                return int(i);
        return -3;
    };
    std::vector<int> places;
    for (const QString& c : columns)
        places.push_back(c == kShiftField ? kShift : c == kGroupCodeColumn ? kGroup : placeOf(c));
    // The group-code path writes the looked-up id into the GROUPSID place, and the code place
    // feeds the duplicate-code check.
    const int groupPlace = placeOf("GROUPSID");
    const int codePlace = placeOf("PERSONELSCODE");
    // The look-ups the file names, in the order of its columns.
    std::vector<std::pair<int, const QSet<QString>*>> lookups;
    // Each entry pairs a place in the values vector with a pointer into the const key sets, which
    // outlive the line loop.
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (const auto k = keys.constFind(columns[c]); k != keys.constEnd())
            lookups.emplace_back(places[size_t(c)], &k.value());

    NewEmployees employees(db, markers);
    PersonnelImport result;
    // The first line of each code, by the code's number (a checked code is
    // eight digits).
    QHash<int, int> lineOfCode;
    // One vector is reused for every line and sized to PersonnelColumns(). Columns the file lacks
    // stay invalid, and the look-up check treats them as null.
    std::vector<QVariant> values(personnel.size());
    while (reader.next(row)) {
        // Every data line counts, including refused ones, so rows is the number of lines after the
        // header.
        ++result.rows;
        try {
            // A line with the wrong number of cells is refused before any cell is read, e.g. 5
            // cells under a 6-column header.
            if (row.fields.size() != columns.size())
                throw UserError(text(QString("اين سطر %1 ستون دارد و سطر عنوان %2 ستون")
                                         .arg(row.fields.size())
                                         .arg(columns.size())));
            // Clears the previous line's values so no cell carries over from one employee to the
            // next.
            for (QVariant& v : values)
                if (v.isValid())
                    v = QVariant();
            // A file without a shift column leaves the shift at 0.
            QVariant shift = 0;
            QString group;
            // A cell the export kept from being read as a formula comes back as it was.
            for (qsizetype c = 0; c < columns.size(); ++c) {
                const int place = places[size_t(c)];
                QString cell = ReadSpreadsheetCell(row.fields[c]);
                if (place == kShift)
                    shift = std::move(cell);
                else if (place == kGroup)
                    group = cell.trimmed();
                else
                    values[size_t(place)] = std::move(cell);
            }
            // A blank group code leaves GROUPSID as the line gave it. A code missing from the
            // group codes refuses the line.
            if (!group.isEmpty()) {
                if (!groups.contains(group))
                    throw UserError(text(QString("گروهي با کد %1 وجود ندارد").arg(group)));
                values[size_t(groupPlace)] = groups.value(group);
            }
            // NewEmployees checks first, so a line failing both its checks and a look-up is
            // reported with the check's message.
            employees.check(values, shift);
            // Null cells pass. A non-null value must equal a key of its table as text, e.g. a cell
            // 7 needs a look-up row whose key reads 7.
            for (const auto& [place, set] : lookups) {
                const QVariant& v = values[size_t(place)];
                if (!v.isNull() && !set->contains(v.toString()))
                    throw UserError(text(QString("در فهرست %1 رديفي با شناسه %2 نيست")
                                             .arg(personnel[size_t(place)].caption, v.toString())));
            }
            // Codes are compared by number, so leading zeros do not tell two codes apart. A repeat
            // is refused with the line number of the code's first appearance.
            const int code = values[size_t(codePlace)].toString().toInt();
            if (const auto first = lineOfCode.constFind(code); first != lineOfCode.constEnd())
                throw UserError(text(QString("%1 (سطر %2)").arg(kDuplicateCodeMessage).arg(first.value())));
            // Only a line that passed every check is recorded here, so a refused line's code does
            // not block a later line.
            lineOfCode.insert(code, row.line);
            // A refused file stores nothing: its lines are only checked.
            if (result.refused.isEmpty() && !dryRun)
                employees.hold(values, shift);
        } catch (const UserError& e) {
            // Each refusal records its line and message and the loop goes on, so one pass reports
            // every refused line; exceptions other than UserError are not caught.
            result.refused << RefusedRow{row.line, QString::fromStdString(e.message())};
        }
    }
    // With any refusal or on a dry run nothing is stored, stored stays 0 and the transaction is
    // not committed.
    if (!result.refused.isEmpty() || dryRun)
        return result;

    // This is reached only when every line passed; everything is stored in the one transaction,
    // and stored then equals rows.
    employees.store();
    tx->commit();
    result.stored = result.rows;
    return result;
}

QStringList PersonnelFileColumns()
{
    // Every column that is not Secret, in PersonnelColumns() order, followed by the group code and
    // then the shift.
    QStringList columns;
    for (const PersonnelColumn& c : PersonnelColumns())
        if (c.kind != PersonnelKind::Secret)
            columns << c.column;
    columns << kGroupCodeColumn << kShiftField;
    return columns;
}

QByteArray ExportPersonnel(db::Database& db, int* rows)
{
    const QStringList columns = PersonnelFileColumns();
    // Maps group ids to trimmed codes for the group-code cell; an id with no group gives an empty
    // cell.
    QHash<int, QString> groupCodes;
    {
        QSqlQuery q = db.prepare("SELECT GROUPSID, GROUPSCODE FROM IOGROUPS");
        db::Database::run(q);
        while (q.next())
            groupCodes.insert(q.value(0).toInt(), q.value(1).toString().trimmed());
    }
    PersonnelService service(db, {});
    QString out;
    QStringList line;
    // The header row holds the bare column names, each passed through CsvField.
    for (const QString& c : columns)
        line << CsvField(c);
    out += line.join(',') + "\r\n";
    const QList<services::Record> employees = service.load();
    // rows may be null; it gets the employee count before any line is written.
    if (rows)
        *rows = int(employees.size());
    for (const services::Record& r : employees) {
        line.clear();
        for (const QString& c : columns) {
            QString value;
            // For each cell, the group's code replaces its id and a null shift is written as 0;
            // other nulls become empty. Every value goes through SpreadsheetCell, and the import
            // reverses this with ReadSpreadsheetCell.
            if (c == kGroupCodeColumn)
                value = r.value("GROUPSID").isNull() ? QString()
                                                     : groupCodes.value(r.value("GROUPSID").toInt());
            else if (c == kShiftField)
                value = r.value(kShiftField).isNull() ? QString("0") : r.value(kShiftField).toString();
            else if (!r.value(c).isNull())
                value = r.value(c).toString();
            line << CsvField(SpreadsheetCell(value));
        }
        out += line.join(',') + "\r\n";
    }
    // The UTF-8 byte-order mark leads the bytes so that spreadsheet programs read the non-ASCII
    // text as UTF-8.
    return "\xEF\xBB\xBF" + out.toUtf8();
}

} // namespace qelvan::masterdata
