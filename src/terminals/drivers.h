#pragma once

#include "terminals/driver.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qelvan::terminals {

// The models the registry offers, in its order ("" last).
const QStringList& TerminalModels();

// The driver of a model; none for "T19", an empty type or an unknown one.
std::optional<DriverKind> DriverOfModel(const QString& model);

// The family name of a driver ("FK524PXN", "EACMCDLL", ...).
QString DriverName(DriverKind kind);

// The registry's current driver: a model with a driver of its own sets it,
// any other keeps what the last connect used (FK524PXN at first).
class DriverChooser {
public:
    DriverKind choose(const QString& model);
    DriverKind current() const { return current_; }

private:
    DriverKind current_ = DriverKind::FK524PXN;
};

// Where drivers look for the files they need: the reader program and the
// maker's library in the program's folder; plug-ins in `pluginDirs`, first
// first (the program's folder, the user's, the installed library folder), or
// in the program's folder alone when it is empty, as a test says.
struct DriverEnvironment {
    QString programDir;
    QStringList pluginDirs = {};
};
DriverEnvironment DefaultEnvironment();

std::unique_ptr<TerminalDriver> CreateDriver(DriverKind kind, const DriverEnvironment& environment);

// The file a family's plug-in lives in, as the platform names a library.
QString PluginFileName(DriverKind kind);

inline constexpr const char* kDriverNotAvailable = "درايور دستگاه در دسترس نيست؛ فايل %1 پيدا نشد";

} // namespace qelvan::terminals
