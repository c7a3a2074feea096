#pragma once

#include "calendar/jalali_day_number.h"

#include <QString>

namespace qelvan::shell {

// A settings file of the program (Data.ini, DBpath.txt): beside the program
// when it is there and may be written, else in this user's folder.
QString SettingsFilePath(const QString& name);

// The period remembered between runs (Data.ini, section Filter).
struct RememberedPeriod {
    QString from = QString::fromUtf8(kEmptyDateMask.data(), kEmptyDateMask.size());
    QString to = QString::fromUtf8(kEmptyDateMask.data(), kEmptyDateMask.size());

    static RememberedPeriod load();
    void save() const;
};

} // namespace qelvan::shell
