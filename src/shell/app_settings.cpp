/*
 * Finds where a settings file lives and reads or writes the remembered period in Data.ini, under
 * Filter/FDate and Filter/TDate.
 */
#include "shell/app_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qelvan::shell {

QString SettingsFilePath(const QString& name)
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    const QFileInfo info(beside);
    // The file beside the program is used only when it already exists and can be written.
    // Otherwise the per-user config folder is created if needed and the file goes there.
    if (info.exists() && info.isWritable())
        return beside;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

RememberedPeriod RememberedPeriod::load()
{
    QSettings ini(SettingsFilePath("Data.ini"), QSettings::IniFormat);
    RememberedPeriod p;
    // On first use the default empty-date values are written, so the file holds both keys
    // afterwards.
    if (!ini.contains("Filter/FDate")) {
        ini.setValue("Filter/FDate", p.from);
        ini.setValue("Filter/TDate", p.to);
        return p;
    }
    p.from = ini.value("Filter/FDate").toString();
    p.to = ini.value("Filter/TDate").toString();
    return p;
}

void RememberedPeriod::save() const
{
    QSettings ini(SettingsFilePath("Data.ini"), QSettings::IniFormat);
    ini.setValue("Filter/FDate", from);
    ini.setValue("Filter/TDate", to);
}

} // namespace qelvan::shell
