/*
 * Maps each Persian digit (U+06F0 to U+06F9) and Arabic-Indic digit (U+0660 to U+0669) to its
 * ASCII digit by offset from the first digit of its range, and leaves every other character as it
 * is.
 */
#include "core/persian_digits.h"

namespace qelvan {

QString AsciiDigits(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
    }
    return text;
}

} // namespace qelvan
