/*
 * Builds a flat payroll sheet from computed slips and writes it as CSV, JSON or XLSX.
 * BuildPayrollSheet lays out the fixed columns, then one amount column per distinct item name from
 * the database and then from the slips. It fills one text row per master by walking the details
 * grouped by person. The writers read only the sheet's columns, kinds and rows: CSV quotes fields
 * and writes through PrivateSaveFile, JSON maps each row under its column names, and XLSX writes a
 * temporary file beside the target and renames it on success.
 */
#include "payroll/payroll_sheet.h"

#include "core/private_file.h"
#include "core/spreadsheet_cell.h"
#include "core/user_error.h"
#include "db/database.h"
#include "payroll/payroll_tables.h"
#include "reports/report_data.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <filesystem>
#include <optional>
#include <system_error>

namespace qelvan::payroll {

namespace {

// Positions of the fixed columns.
enum Fixed {
    // The enumerators count from 0 and follow the order of FixedSheetColumns, because they index
    // both the headers and a row's cells.
    kCode,
    kFirstName,
    kLastName,
    kDaysWorked,
    kHoursWorked,
    kHoursOvertime,
    kHoursShortfall,
    kHoursHolidayWork,
    kHoursMission,
    kOvertimePay,
    kHolidayWorkPay,
    kShortfallDeduction,
    kMissionPay,
    kAdditions,
    kDeductions,
    kPayable,
};

// The item names in the order the sheet lists them, each once.
QStringList itemNames(db::Database& db)
{
    // Items that have amounts, then coefficients, then personal coefficients; each query lists a
    // name once, ordered by its smallest id, but a name can recur across queries, and addColumn
    // drops the repeats.
    const char* sources[] = {
        "SELECT FHEzafatKosor.Name, MIN(FHEzafatKosor.id) FROM FHEzafatKosor INNER JOIN FHEzafatMablagh ON "
        "FHEzafatKosor.id = FHEzafatMablagh.FHEzafatKosorId GROUP BY FHEzafatKosor.Name ORDER BY 2",
        "SELECT Name, MIN(id) FROM FHZarib GROUP BY Name ORDER BY 2",
        "SELECT Name, MIN(id) FROM FHZaribPerson GROUP BY Name ORDER BY 2",
    };
    QStringList names;
    for (const char* sql : sources) {
        QSqlQuery q = db.prepare(sql);
        db::Database::run(q);
        while (q.next())
            names << q.value(0).toString();
    }
    return names;
}

QString hours(long long minutes)
{
    // The minute total in MinuteSumText's form, trimmed of surrounding blanks.
    return reports::MinuteSumText(minutes).trimmed();
}

// A name or amount a spreadsheet would run as a formula is written as text.
QString csvField(const QString& value)
{
    // SpreadsheetCell handles formula-like text first; quoting follows only when needed, so a,b
    // becomes "a,b" and a"b becomes "a""b".
    const QString text = SpreadsheetCell(value);
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
        return text;
    return '"' + QString(text).replace('"', "\"\"") + '"';
}

} // namespace

QStringList FixedSheetColumns()
{
    return {"کد پرسنلي", "نام", "نام خانوادگي", "روز کارکرد", "س کارکرد", "س اضافه کار", "س کسر کار",
        "س تعطيل کار", "س ماموريت", kOvertimeName, kHolidayWorkName, kShortfallName, kMissionName,
        "جمع اضافات", "جمع کسور", "قابل پرداخت"};
}

PayrollSheet BuildPayrollSheet(db::Database& db, const SlipData& slips)
{
    PayrollSheet sheet;
    sheet.columns = FixedSheetColumns();
    // Days worked is a Count, every column from kOvertimePay on is an Amount, and the hour columns
    // stay Text.
    for (int c = 0; c < PayrollSheet::kFixedColumns; ++c)
        sheet.kinds << (c == kDaysWorked ? SheetColumn::Count
                : c >= kOvertimePay      ? SheetColumn::Amount
                                         : SheetColumn::Text);
    // Fixed headers are in the map too, so a detail named like one of the fixed pay columns adds
    // into that column's cell.
    QHash<QString, int> columnOf;
    for (int c = 0; c < sheet.columns.size(); ++c)
        columnOf.insert(sheet.columns[c], c);
    const auto addColumn = [&](const QString& name) {
        if (columnOf.contains(name))
            return; // a name met before (or a fixed column's) shares its cell
        columnOf.insert(name, static_cast<int>(sheet.columns.size()));
        sheet.columns << name;
        sheet.kinds << SheetColumn::Amount;
    };
    // Database names come first and fix the order; a detail name not found there is appended after
    // them.
    for (const QString& name : itemNames(db))
        addColumn(name);
    for (const SlipDetail& d : slips.details)
        addColumn(d.Name);

    sheet.rows.reserve(slips.masters.size());
    qsizetype next = 0;
    std::vector<std::optional<Money>> cells;
    for (const SlipMaster& m : slips.masters) {
        // Every cell starts empty for each person, so only columns the person has details for get
        // a value.
        cells.assign(static_cast<size_t>(sheet.columns.size()), std::nullopt);
        Money additions;
        Money deductions;
        // Details come grouped by person in master order.
        while (next < slips.details.size() && slips.details[next].IOPERSONELSId != m.PERSONELSID)
            ++next;
        for (; next < slips.details.size() && slips.details[next].IOPERSONELSId == m.PERSONELSID; ++next) {
            const SlipDetail& d = slips.details[next];
            // An absent amount counts as zero.
            const Money added = d.Ezafat_.value_or(Money());
            const Money kept = d.Kosor_.value_or(Money());
            std::optional<Money>& cell = cells[static_cast<size_t>(columnOf.value(d.Name))];
            // Additions and deductions of one name share a cell: an addition of 100 and a
            // deduction of 30 both named X give X 130, while the totals keep 100 and 30 apart.
            cell = cell.value_or(Money()) + added + kept;
            additions += added;
            deductions += kept;
        }
        cells[kAdditions] = additions;
        cells[kDeductions] = deductions;
        // Additions minus deductions, which can be negative.
        cells[kPayable] = additions - deductions;
        QStringList row;
        row.reserve(sheet.columns.size());
        // The text columns, in enum order up to kHoursMission; KasreKar comes before TatilKar to
        // match kHoursShortfall and kHoursHolidayWork.
        row << m.PERSONELSCODE << m.PERSONELSFIRSTNAME << m.PERSONELSLASTNAMES << QString::number(m.IsKarkard)
            << hours(m.Karkard) << hours(m.EzafeKar) << hours(m.KasreKar) << hours(m.TatilKar)
            << hours(m.Mamoryat);
        // From kOvertimePay on, each cell is plain money text or empty; the four fixed pay cells
        // fill only through details bearing those names.
        for (size_t c = kOvertimePay; c < cells.size(); ++c)
            row << (cells[c] ? PlainMoneyText(*cells[c]) : QString());
        sheet.rows << row;
    }
    return sheet;
}

PayrollSheet BuildPayrollSheet(db::Database& db, const calc::WorkSelection& selection)
{
    return BuildPayrollSheet(db, ComputeSlips(db, selection));
}

void WriteSheetCsv(const PayrollSheet& sheet, const QString& path)
{
    PrivateSaveFile file(path);
    // The file is opened before any text is built, and a failure throws with the file's error.
    if (!file.open())
        throw UserError(kSheetWriteFailedMessage, file.errorString().toStdString());
    QByteArray text;
    const auto line = [&text](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << csvField(f);
        // Each line is UTF-8 and ends with CRLF.
        text += quoted.join(',').toUtf8() + "\r\n";
    };
    line(sheet.columns);
    for (const QStringList& row : sheet.rows)
        line(row);
    // A short write and a failed commit both throw with the same message.
    if (file.write(text) != text.size() || !file.commit())
        throw UserError(kSheetWriteFailedMessage, file.errorString().toStdString());
}

QByteArray SheetJson(const PayrollSheet& sheet)
{
    QJsonArray all;
    for (const QStringList& row : sheet.rows) {
        QJsonObject o;
        for (qsizetype c = 0; c < sheet.columns.size(); ++c)
            o.insert(sheet.columns[c], row.value(c));
        all.append(o);
    }
    return QJsonDocument(all).toJson(QJsonDocument::Compact);
}

void WriteSheetXlsx(const PayrollSheet& sheet, const QString& path)
{
    const QFileInfo target(path);
    // The temporary is placed in the target's directory, so the final rename stays within that
    // directory; it is closed at once so that libxlsxwriter can write it by name.
    QTemporaryFile reserve(target.absolutePath() + "/.payroll-XXXXXX.xlsx");
    if (!reserve.open())
        throw UserError(kSheetWriteFailedMessage, reserve.errorString().toStdString());
    const QString temporary = reserve.fileName();
    reserve.close();
    const QByteArray temporaryName = temporary.toUtf8();

    lxw_workbook_options options{};
    // Constant-memory mode needs cells written row by row, which the loops keep: the header goes
    // into row 0 before any data row.
    options.constant_memory = LXW_TRUE; // rows go out as they are written
    lxw_workbook* book = workbook_new_opt(temporaryName.constData(), &options);
    if (!book)
        throw UserError(kSheetWriteFailedMessage, temporary.toStdString());
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    worksheet_right_to_left(ws);
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_bg_color(header, 0xDDEBF7);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_format* whole = workbook_add_format(book);
    format_set_num_format(whole, "#,##0");
    lxw_format* fraction = workbook_add_format(book);
    format_set_num_format(fraction, "#,##0.00##");
    lxw_format* count = workbook_add_format(book);
    format_set_num_format(count, "0");

    // Columns 0 to 2 are 14 wide, the other fixed columns 12, and the item columns 14.
    worksheet_set_column(ws, 0, 2, 14, nullptr);
    worksheet_set_column(ws, 3, PayrollSheet::kFixedColumns - 1, 12, nullptr);
    if (sheet.columns.size() > PayrollSheet::kFixedColumns)
        worksheet_set_column(
            ws, PayrollSheet::kFixedColumns, static_cast<lxw_col_t>(sheet.columns.size() - 1), 14, nullptr);
    // The header row and the first three columns stay in view while scrolling.
    worksheet_freeze_panes(ws, 1, 3);
    for (qsizetype c = 0; c < sheet.columns.size(); ++c)
        worksheet_write_string(
            ws, 0, static_cast<lxw_col_t>(c), sheet.columns[c].toUtf8().constData(), header);
    lxw_row_t r = 1;
    for (const QStringList& row : sheet.rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString& text = row[c];
            // An empty text leaves the cell blank rather than writing zero.
            if (text.isEmpty())
                continue;
            const auto col = static_cast<lxw_col_t>(c);
            switch (sheet.kinds.value(c)) {
            case SheetColumn::Amount: {
                // Text that does not parse back to Money counts as zero; an amount whose units
                // divide evenly by kScale gets the whole-number format, anything else the fraction
                // format.
                const Money m = MoneyFromValue(text).value_or(Money());
                worksheet_write_number(ws, r, col, static_cast<double>(m.units()) / Money::kScale,
                    m.units() % Money::kScale == 0 ? whole : fraction);
                break;
            }
            case SheetColumn::Count:
                worksheet_write_number(ws, r, col, text.toDouble(), count);
                break;
            case SheetColumn::Text:
                worksheet_write_string(ws, r, col, text.toUtf8().constData(), nullptr);
                break;
            }
        }
        ++r;
    }
    // workbook_close writes the file and frees the workbook; on failure the temporary is removed
    // and the library's error text is thrown.
    const lxw_error closed = workbook_close(book);
    std::error_code error;
    if (closed != LXW_NO_ERROR) {
        std::filesystem::remove(std::filesystem::path(temporary.toStdU16String()), error);
        throw UserError(kSheetWriteFailedMessage, lxw_strerror(closed));
    }
    // The finished file replaces the target; if the rename fails, the temporary is removed and the
    // target path is thrown.
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
        std::filesystem::path(path.toStdU16String()), error);
    if (error) {
        std::filesystem::remove(std::filesystem::path(temporary.toStdU16String()), error);
        throw UserError(kSheetWriteFailedMessage, path.toStdString());
    }
}

} // namespace qelvan::payroll
