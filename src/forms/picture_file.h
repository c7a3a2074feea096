#pragma once

#include <QByteArray>
#include <QString>

namespace qelvan::forms {

// A picture file as a stored image column keeps it: turned upright, scaled
// down to at most `side` pixels, in `format` ("PNG", or "JPG" with
// `quality`; JPEG has no transparency, so what was clear becomes white).
// Empty when the file is no picture.
QByteArray ReadPictureFile(const QString& path, int side, const char* format, int quality = -1);

} // namespace qelvan::forms
