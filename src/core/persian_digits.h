#pragma once

#include <QString>

namespace qelvan {

// Persian and Arabic-Indic digits, as a Persian keyboard gives them, as ASCII.
QString AsciiDigits(QString text);

} // namespace qelvan
