#pragma once

#include "calc/engine/result_row.h"
#include "calc/work_selection.h"

#include <QStringList>
#include <QVariantList>

namespace qelvan::db {
class Database;
class RowWriter;
} // namespace qelvan::db

namespace qelvan::calc {

// The columns of IOFILEREPORT that a calculation writes, in order.
const QStringList& ResultColumns();
// The values of a row for ResultColumns().
QVariantList ResultValues(const db::Database& db, const ResultRow& row);
// The same values, written in their native types: the bulk path.
void WriteResultValues(db::RowWriter& writer, const ResultRow& row);

// Deletes the result rows of the days first..last (day numbers) of the
// filter's employees; for everyone, every employee's rows of those days.
void DeleteResults(db::Database& db, int32_t first, int32_t last, const PersonFilter& filter);

} // namespace qelvan::calc
