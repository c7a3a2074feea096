#pragma once

#include <QString>

namespace qelvan::shell {

inline constexpr const char* kEmptyDateMask = "    /  /  ";

// A settings file of the program (Data.ini, DBpath.txt): beside the program
// when it is there and may be written, else in this user's folder.
QString SettingsFilePath(const QString& name);

// The period remembered between runs (Data.ini, section Filter).
struct RememberedPeriod {
    QString from = kEmptyDateMask;
    QString to = kEmptyDateMask;

    static RememberedPeriod load();
    void save() const;
};

} // namespace qelvan::shell
