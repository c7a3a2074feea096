#pragma once

// Cells of the CSV and tab-separated files written for spreadsheet programs.
// A spreadsheet takes a cell that starts with = + - @ (or a tab or a carriage
// return) for a formula and runs it; such a cell is written with an
// apostrophe before it, which makes it text. A plain number with its sign
// ("-1500", "+3", "-12:30") cannot be a formula and stays as it is. Files
// whose bytes another program defines (the payroll package's text files and
// TNC.DBF) do not use these.

#include <QString>

namespace qelvan {

// The cell as written. A text that already starts with apostrophes before
// such a character gets one more, so ReadSpreadsheetCell gives back exactly
// the text that was written.
QString SpreadsheetCell(const QString& text);
// The text of a cell written by SpreadsheetCell (or typed with the same
// apostrophe in a spreadsheet): one apostrophe less before such a character.
QString ReadSpreadsheetCell(const QString& cell);
// A cell of a tab-separated file, which has no quoting: tabs and line ends
// become spaces, so a cell never splits its row; then SpreadsheetCell.
QString TabSeparatedCell(const QString& text);

} // namespace qelvan
