/*
 * Guards text written to spreadsheet files against being run as a formula, and undoes that guard
 * when the text is read back. Both directions count the leading apostrophes and look at the first
 * character after them. This makes adding one apostrophe and removing one exact inverses of each
 * other.
 */
#include "core/spreadsheet_cell.h"

#include <QRegularExpression>

namespace qelvan {

namespace {

bool startsAFormula(QChar c)
{
    switch (c.unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
    // Full-width forms, which some spreadsheets read as the same signs.
    case 0xFF1D:
    case 0xFF0B:
    case 0xFF0D:
    case 0xFF20:
        return true;
    default:
        return false;
    }
}

// A sign, then digits (Latin, Arabic-Indic or Persian) with the separators
// of numbers, times and dates.
bool isSignedNumber(const QString& text)
{
    static const QRegularExpression number(
        "^[+-][0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}][0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}.,:/]*$");
    return number.match(text).hasMatch();
}

qsizetype leadingApostrophes(const QString& text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] == '\'')
        ++n;
    return n;
}

} // namespace

QString SpreadsheetCell(const QString& text)
{
    const qsizetype quotes = leadingApostrophes(text);
    // Example: "'=A1" has one apostrophe before "=", so it is written as "''=A1", and
    // ReadSpreadsheetCell gives "'=A1" back. A text made only of apostrophes, or one with no
    // formula sign after them, is written unchanged.
    if (quotes == text.size() || !startsAFormula(text[quotes]))
        return text;
    // Only a text with no apostrophes may skip quoting as a number. If "'-5" were left as it is,
    // reading it back would strip the apostrophe and give "-5".
    if (quotes == 0 && isSignedNumber(text))
        return text;
    return '\'' + text;
}

QString ReadSpreadsheetCell(const QString& cell)
{
    const qsizetype quotes = leadingApostrophes(cell);
    // A cell without an apostrophe was never quoted, so a signed number such as "-1500" is read
    // unchanged.
    if (quotes == 0 || quotes == cell.size() || !startsAFormula(cell[quotes]))
        return cell;
    return cell.mid(1);
}

QString TabSeparatedCell(const QString& text)
{
    QString flat = text;
    // CR LF is replaced first, so a Windows line end becomes one space rather than two.
    flat.replace("\r\n", " ");
    for (QChar& c : flat)
        if (c == '\t' || c == '\r' || c == '\n' || c == QChar(0x2028) || c == QChar(0x2029))
            c = ' ';
    return SpreadsheetCell(flat);
}

} // namespace qelvan
