/*
 * Drives a terminal family through a shared-library plug-in. load finds the family's file in the
 * folder, checks its version and resolves every entry point; open then asks the plug-in for a
 * connection handle that every later call passes back. Each call hands the plug-in a zeroed error
 * buffer, and failed turns whatever it wrote, or a fixed message when it wrote nothing, into a
 * DriverStatus. Until a handle exists, calls other than open fail and next yields nothing; close
 * gives the handle back and clears it, so it may be called again.
 */
#include "terminals/plugin_driver.h"

#include "terminals/drivers.h"

#include <QDir>
#include <QFileInfo>

namespace qelvan::terminals {

namespace {

// Size of every error buffer handed to the plug-in; the same value is passed in as error_size.
constexpr int kErrorSize = 256;

// Prefers the reason the plug-in wrote. The buffers are zero-filled before each call, so a plug-in
// that wrote nothing leaves an empty string and the fallback is used.
DriverStatus failed(const char* error, const QString& fallback)
{
    const QString reason = QString::fromUtf8(error).trimmed();
    return DriverStatus::failure(reason.isEmpty() ? fallback : reason);
}

} // namespace

PluginDriver::PluginDriver(DriverKind kind, QString folder)
    : kind_(kind)
    , folder_(std::move(folder))
{
}

PluginDriver::~PluginDriver()
{
    close();
}

DriverStatus PluginDriver::load()
{
    // Loading is done once; later opens reuse the library and the entry points already resolved.
    if (library_.isLoaded())
        return DriverStatus::success();
    const QString file = PluginFileName(kind_);
    const QString path = QDir(folder_).filePath(file);
    const QString missing = QString(kDriverNotAvailable).arg(file);
    // Checked before load() so that an absent file gets the plain not-available message, without
    // the loader's own text.
    if (!QFileInfo::exists(path))
        return DriverStatus::failure(missing);
    library_.setFileName(path);
    if (!library_.load())
        return DriverStatus::failure(missing + ": " + library_.errorString());
    auto version = reinterpret_cast<qelvan_terminal_version_fn>(library_.resolve("qelvan_terminal_version"));
    open_ = reinterpret_cast<qelvan_terminal_open_fn>(library_.resolve("qelvan_terminal_open"));
    enable_ = reinterpret_cast<qelvan_terminal_enable_fn>(library_.resolve("qelvan_terminal_enable"));
    startRead_
        = reinterpret_cast<qelvan_terminal_start_read_fn>(library_.resolve("qelvan_terminal_start_read"));
    next_ = reinterpret_cast<qelvan_terminal_next_fn>(library_.resolve("qelvan_terminal_next"));
    sendName_ = reinterpret_cast<qelvan_terminal_send_name_fn>(library_.resolve("qelvan_terminal_send_name"));
    close_ = reinterpret_cast<qelvan_terminal_close_fn>(library_.resolve("qelvan_terminal_close"));
    // Every entry point must resolve and the plug-in must report the header version this program
    // was built with; otherwise the library is unloaded and the file is reported as unsuitable.
    if (!version || version() != QELVAN_TERMINAL_PLUGIN_VERSION || !open_ || !enable_ || !startRead_ || !next_
        || !sendName_ || !close_) {
        library_.unload();
        return DriverStatus::failure(QString("فايل %1 درايور دستگاه مناسبي نيست").arg(file));
    }
    return DriverStatus::success();
}

DriverStatus PluginDriver::open(const TerminalAddress& address)
{
    // Any earlier handle is given back first, so reopening does not leave a connection behind.
    close();
    DriverStatus status = load();
    if (!status.ok)
        return status;
    // The address passes a pointer into this array, so it must stay alive until open_ returns.
    const QByteArray ip = address.ip.toUtf8();
    const QelvanTerminalAddress a{address.machine, address.network ? 1 : 0, address.comPort, ip.constData(),
        address.port, address.password};
    char error[kErrorSize] = {};
    handle_ = open_(&a, error, kErrorSize);
    if (!handle_)
        return failed(error, "ارتباط با دستگاه امکانپذير نمي باشد");
    return DriverStatus::success();
}

DriverStatus PluginDriver::setEnabled(bool enabled)
{
    if (!handle_)
        return DriverStatus::failure("ارتباط با دستگاه برقرار نيست");
    char error[kErrorSize] = {};
    return enable_(handle_, enabled ? 1 : 0, error, kErrorSize) ? DriverStatus::success()
                                                                : failed(error, "دستگاه پاسخ نداد");
}

// The plug-in interface takes only the all flag, so the since text is not passed on.
DriverStatus PluginDriver::startRead(bool all, const std::string&)
{
    if (!handle_)
        return DriverStatus::failure("ارتباط با دستگاه برقرار نيست");
    char error[kErrorSize] = {};
    return startRead_(handle_, all ? 1 : 0, error, kErrorSize) ? DriverStatus::success()
                                                               : failed(error, "ترددها خوانده نشد");
}

std::optional<DriverPunch> PluginDriver::next()
{
    if (!handle_)
        return std::nullopt;
    QelvanTerminalPunch p{};
    if (!next_(handle_, &p))
        return std::nullopt;
    // Forces a terminator in case the plug-in filled all 32 bytes of the card.
    p.card[sizeof p.card - 1] = 0;
    return DriverPunch{p.card, p.year, p.month, p.day, p.hour, p.minute, p.second};
}

DriverStatus PluginDriver::sendName(int code, const QString& name)
{
    if (!handle_)
        return DriverStatus::failure("ارتباط با دستگاه برقرار نيست");
    char error[kErrorSize] = {};
    // The UTF-8 array is a temporary that lives until the end of this statement, which covers the
    // call.
    return sendName_(handle_, code, name.toUtf8().constData(), error, kErrorSize)
        ? DriverStatus::success()
        : failed(error, "نام به دستگاه فرستاده نشد");
}

void PluginDriver::close()
{
    if (handle_)
        close_(handle_);
    // Cleared even when no handle was open, so the destructor's close after an explicit one does
    // nothing.
    handle_ = nullptr;
}

} // namespace qelvan::terminals
