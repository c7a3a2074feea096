#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace qelvan::exports {

// Rewrites one member of a zip file through `change` (the member's text in,
// the new text out) into `target`; every other member is copied as it is.
// Throws UserError on a file that is not a zip of the expected kind.
void RewriteZipMember(const QString& source, const QString& target, const QString& member,
    const std::function<QByteArray(const QByteArray&)>& change);

// Marks the cell format at `xfIndex` of a workbook's styles with the quote
// prefix, which keeps a typed text a text when the cell is edited.
QByteArray WithQuotePrefix(const QByteArray& stylesXml, int xfIndex);

} // namespace qelvan::exports
