#pragma once

#include "payroll/payroll_slip.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qelvan::payroll {

inline constexpr const char* kSheetTitle = "گزارش فيش حقوقي";
inline constexpr const char* kSheetFileName = "گزارش فيش حقوقي.xlsx";
inline constexpr const char* kSheetWriteFailedMessage = "فايل گزارش فيش حقوقي نوشته نشد";
inline constexpr const char* kSheetWrittenMessage = "گزارش فيش حقوقي ذخيره شد";

// What a column of the sheet holds.
enum class SheetColumn { Text, Count, Amount };

// The payroll sheet: one row per slip, sixteen fixed columns, then one
// column per item name (items that someone has an amount of, then general
// and personal coefficients), each name once. Every cell is text: amounts as
// plain decimal text (no separators), empty where the person has no such row.
struct PayrollSheet {
    static constexpr int kFixedColumns = 16;

    QStringList columns;
    QList<SheetColumn> kinds;
    QList<QStringList> rows;
};

// The names of the fixed columns, in order.
QStringList FixedSheetColumns();

// Builds the sheet from computed slips. Rows of the same name add up in
// their cell, so the cells of a row always add up to its totals.
PayrollSheet BuildPayrollSheet(db::Database& db, const SlipData& slips);
// ComputeSlips, then the above.
PayrollSheet BuildPayrollSheet(db::Database& db, const calc::WorkSelection& selection);

// Writers. Each writes beside the target and renames the finished file over
// it, so a failure leaves the old file as it was; they throw UserError.
// CSV: UTF-8 with a header row, fields quoted where needed, CR LF lines.
void WriteSheetCsv(const PayrollSheet& sheet, const QString& path);
// JSON: an array of one object per person, keys the column names, every
// value text (amounts as plain decimal text).
QByteArray SheetJson(const PayrollSheet& sheet);
// A right-to-left .xlsx workbook: the header row, amounts and counts as numbers
// (amounts with thousands separators).
void WriteSheetXlsx(const PayrollSheet& sheet, const QString& path);

} // namespace qelvan::payroll
