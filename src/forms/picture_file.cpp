/*
 * Reads an image with its orientation applied, shrinks it to fit a side x side square, paints it
 * onto white for any format but PNG when it has alpha, and encodes it into a byte array.
 */
#include "forms/picture_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace qelvan::forms {

QByteArray ReadPictureFile(const QString& path, int side, const char* format, int quality)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (qstrcmp(format, "PNG") != 0 && image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

} // namespace qelvan::forms
