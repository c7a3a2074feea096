/*
 * Fills a combo box with a fixed list of named colours whose item data is the 0x00BBGGRR value the
 * colour columns use, and converts between that value and QColor.
 */
#include "forms/color_box.h"

#include <QPixmap>

namespace qelvan::forms {

namespace {

struct Named {
    const char* name;
    QRgb rgb;
};

// Listed as QRgb 0xRRGGBB and converted through fromColor, so orange 0xFFA500 is stored as
// 0x00A5FF.
constexpr Named kColors[] = {
    {"سفيد", 0xFFFFFF},
    {"زرد", 0xFFFF00},
    {"نارنجي", 0xFFA500},
    {"قرمز", 0xFF0000},
    {"صورتي", 0xFFC0CB},
    {"سبز", 0x008000},
    {"سبز روشن", 0x90EE90},
    {"آبي", 0x0000FF},
    {"آبي روشن", 0xADD8E6},
    {"بنفش", 0x800080},
    {"قهوه اي", 0xA52A2A},
    {"خاکستري", 0x808080},
    {"خاکستري روشن", 0xD3D3D3},
    {"سياه", 0x000000},
};

QIcon swatch(const QColor& c)
{
    QPixmap p(16, 16);
    p.fill(c);
    return QIcon(p);
}

} // namespace

ColorBox::ColorBox(QWidget* parent)
    : QComboBox(parent)
{
    for (const Named& n : kColors) {
        const int v = fromColor(QColor::fromRgb(n.rgb));
        addItem(swatch(QColor::fromRgb(n.rgb)), QString::fromUtf8(n.name), v);
    }
}

int ColorBox::value() const
{
    return currentData().toInt();
}

void ColorBox::setValue(int value)
{
    // An unlisted value gets a new last item with its own swatch and hexadecimal name, and that
    // item is selected.
    int at = findData(value);
    if (at < 0) {
        addItem(swatch(toColor(value)), nameOf(value), value);
        at = count() - 1;
    }
    setCurrentIndex(at);
}

// Red comes from the low byte and blue from the third: 0x00A5FF gives red FF, green A5, blue 00.
QColor ColorBox::toColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int ColorBox::fromColor(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QString ColorBox::nameOf(int value)
{
    for (const Named& n : kColors)
        if (fromColor(QColor::fromRgb(n.rgb)) == value)
            return QString::fromUtf8(n.name);
    // Falls back to QColor::name, the "#rrggbb" form.
    return toColor(value).name();
}

} // namespace qelvan::forms
