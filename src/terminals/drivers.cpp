/*
 * Maps terminal model names to driver families and builds the matching driver object. A model goes
 * through DriverOfModel, and a DriverChooser covers models that have no family of their own.
 * CreateDriver turns the chosen kind into an object, using DriverEnvironment to find the files
 * some kinds load. Plug-in families are looked up by their PluginFileName across the plug-in
 * folders, in order.
 */
#include "terminals/drivers.h"

#include "core/program_folders.h"
#include "terminals/eacm_driver.h"
#include "terminals/native_driver.h"
#include "terminals/plugin_driver.h"
#include "terminals/reader_program_driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qelvan::terminals {

const QStringList& TerminalModels()
{
    // The trailing empty entry matches a registry row with no type; it and "T19" map to no driver
    // in DriverOfModel.
    static const QStringList models{"DF05", "610-611", "AI Face", "New Finger", "Old Finger", "Static Face",
        "T23C", "T23CF", "T30Face", "T20Face", "T25C", "T40Face", "Ariya", "Lotus", "T19", "TB1", ""};
    return models;
}

std::optional<DriverKind> DriverOfModel(const QString& model)
{
    static const QStringList fk{"TB1", "T23C", "T23CF"};
    static const QStringList sb{"Static Face", "Ariya", "Old Finger", "Lotus"};
    static const QStringList eacm{"T30Face", "T20Face"};
    static const QStringList fp{"T25C", "610-611", "AI Face", "New Finger"};
    if (fk.contains(model))
        return DriverKind::FK524PXN;
    if (sb.contains(model))
        return DriverKind::SBXPC;
    if (eacm.contains(model))
        return DriverKind::EACMCDLL;
    if (fp.contains(model))
        return DriverKind::FP_CLOCK;
    if (model == "T40Face")
        return DriverKind::Native;
    if (model == "DF05")
        return DriverKind::ReaderProgram;
    return std::nullopt;
}

QString DriverName(DriverKind kind)
{
    switch (kind) {
    case DriverKind::FK524PXN:
        return "FK524PXN";
    case DriverKind::SBXPC:
        return "SBXPC";
    case DriverKind::EACMCDLL:
        return "EACMCDLL";
    case DriverKind::FP_CLOCK:
        return "FP_CLOCK";
    case DriverKind::Native:
        // The Native and ReaderProgram kinds report a model or program name here rather than a
        // library family; PluginFileName builds file names from whatever this returns.
        return "T40Face";
    case DriverKind::ReaderProgram:
        return "DF05_ENG";
    }
    // Reached only for a value outside the enum, giving an empty name.
    return {};
}

DriverKind DriverChooser::choose(const QString& model)
{
    // Example: the models "T25C", "T19" and "" in turn give FP_CLOCK three times, since only the
    // first has a family of its own.
    if (const std::optional<DriverKind> kind = DriverOfModel(model))
        current_ = *kind;
    return current_;
}

DriverEnvironment DefaultEnvironment()
{
    // With no application object the current folder is used as the program's folder and the
    // plug-in list stays empty, so CreateDriver looks only there.
    if (!QCoreApplication::instance())
        return DriverEnvironment{QDir::currentPath()};
    return DriverEnvironment{QCoreApplication::applicationDirPath(), ProgramPluginFolders().searchOrder()};
}

QString PluginFileName(DriverKind kind)
{
#ifdef Q_OS_WIN
    return DriverName(kind) + ".dll";
#else
    // Example: SBXPC gives "SBXPC.dll" on Windows and "libSBXPC.so" elsewhere.
    return "lib" + DriverName(kind) + ".so";
#endif
}

std::unique_ptr<TerminalDriver> CreateDriver(DriverKind kind, const DriverEnvironment& environment)
{
    switch (kind) {
    case DriverKind::Native:
        return std::make_unique<NativeDriver>();
    case DriverKind::ReaderProgram:
        return std::make_unique<ReaderProgramDriver>(environment.programDir);
    case DriverKind::EACMCDLL:
        return std::make_unique<EacmDriver>(environment.programDir);
    default: {
        // Not found anywhere: the driver names the file it looked for.
        QString folder = environment.programDir;
        // Folders are tried in list order and the first that holds the file wins; an empty list
        // leaves the program's folder.
        for (const QString& dir : environment.pluginDirs)
            if (QFileInfo(QDir(dir).filePath(PluginFileName(kind))).isFile()) {
                folder = dir;
                break;
            }
        return std::make_unique<PluginDriver>(kind, folder);
    }
    }
}

} // namespace qelvan::terminals
