/*
 * Builds the suggested save file name by cleaning the caption and period texts and joining them
 * with the suffix.
 */
#include "core/file_names.h"

namespace qelvan {

namespace {

QString safe(QString text)
{
    for (QChar& c : text)
        if (QString("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = '-';
    return text.simplified();
}

// The mask of an empty date box holds only spaces and separators.
bool blank(const QString& date)
{
    for (const QChar c : date)
        if (c.isDigit())
            return false;
    return true;
}

} // namespace

QString SuggestedFileName(
    const QString& caption, const QString& from, const QString& to, const QString& suffix)
{
    QString name = safe(caption);
    // A 'from' alone is added; a 'to' without a 'from' is left out.
    if (!blank(from) && !blank(to))
        name += " " + safe(from.trimmed()) + " تا " + safe(to.trimmed());
    else if (!blank(from))
        name += " " + safe(from.trimmed());
    if (!suffix.isEmpty())
        name += "." + suffix;
    return name;
}

} // namespace qelvan
