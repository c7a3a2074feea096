#pragma once

#include <QByteArray>
#include <QString>

namespace qelvan {

// Text in the Windows Arabic code page (1256), as terminals and other
// packages write it.
QString DecodeCp1256(const QByteArray& bytes);
QByteArray EncodeCp1256(const QString& text);

} // namespace qelvan
