/*
 * Declares the driver that runs a terminal family through its plug-in, keeping the loaded library,
 * the plug-in's entry points and the connection handle it returned.
 */
#pragma once

#include "terminals/driver.h"
#include "terminals/plugin/qelvan_terminal_plugin.h"

#include <QLibrary>

namespace qelvan::terminals {

// A family driven through its plug-in (plugin/qelvan_terminal_plugin.h),
// loaded from the program's folder when the terminal is opened.
class PluginDriver : public TerminalDriver {
public:
    PluginDriver(DriverKind kind, QString folder);
    ~PluginDriver() override;

    DriverKind kind() const override { return kind_; }
    DriverStatus open(const TerminalAddress& address) override;
    DriverStatus setEnabled(bool enabled) override;
    DriverStatus startRead(bool all, const std::string& since) override;
    std::optional<DriverPunch> next() override;
    DriverStatus sendName(int code, const QString& name) override;
    void close() override;
    bool isOpen() const override { return handle_ != nullptr; }

private:
    DriverStatus load();

    // Chooses the plug-in file name through PluginFileName when load() runs.
    DriverKind kind_;
    QString folder_;
    QLibrary library_;
    // Null whenever no connection is open; isOpen and every call except open test it.
    void* handle_ = nullptr;
    // Set by load() from the library's exports; null until a library has been loaded.
    qelvan_terminal_open_fn open_ = nullptr;
    qelvan_terminal_enable_fn enable_ = nullptr;
    qelvan_terminal_start_read_fn startRead_ = nullptr;
    qelvan_terminal_next_fn next_ = nullptr;
    qelvan_terminal_send_name_fn sendName_ = nullptr;
    qelvan_terminal_close_fn close_ = nullptr;
};

} // namespace qelvan::terminals
