#pragma once

#include <QList>
#include <utility>

class QComboBox;
class QRadioButton;

namespace qelvan::forms {

// Radio buttons standing for a hidden choice box: the box keeps the value
// the window reads and writes (by index); the buttons show and change it,
// and are enabled with it. The binding lives as long as the box.
void BindRadios(QComboBox* box, QList<std::pair<QRadioButton*, int>> buttons);

} // namespace qelvan::forms
