#pragma once

#include <QColor>
#include <QComboBox>

namespace qelvan::forms {

// A colour chosen from a list of named colours. Values are kept as the
// stored colour columns hold them: 0x00BBGGRR.
class ColorBox : public QComboBox {
    Q_OBJECT

public:
    explicit ColorBox(QWidget* parent = nullptr);

    int value() const;
    // A value not in the list is added to it, so nothing stored is lost.
    void setValue(int value);

    static QColor toColor(int value);
    static int fromColor(const QColor& color);
    // The Persian name of a listed colour, else its hexadecimal form.
    static QString nameOf(int value);
};

} // namespace qelvan::forms
