/*
 * Registers two commands in the connection group, both requiring the Device right: one opens the
 * terminal registry window modally, and the other opens the live-monitoring window and starts it.
 */
#include "terminals/ui/terminal_commands.h"

#include "forms/command_registry.h"
#include "terminals/ui/connection_window.h"
#include "terminals/ui/online_window.h"

#include <QTimer>

namespace qelvan::terminals::ui {

namespace {

using forms::CommandHost;
using forms::CommandPage;

constexpr const char* kConnection = "ارتباط";

void openRegistry(CommandHost& host)
{
    ConnectionWindow window(host.database(), DefaultEnvironment(), host.window());
    window.exec();
}

void openLive(CommandHost& host)
{
    const DriverEnvironment environment = DefaultEnvironment();
    // The lambda captures its own copy of the environment and builds a driver of the requested
    // kind each time the monitor calls it.
    OnlineWindow window(
        host.database(), [environment](DriverKind kind) { return CreateDriver(kind, environment); },
        host.window());
    // A zero-delay single shot runs start once exec's event loop is running, so the dialog is
    // already showing when connecting begins.
    QTimer::singleShot(0, &window, &OnlineWindow::start);
    window.exec();
}

} // namespace

void RegisterTerminalCommands(forms::CommandRegistry& registry)
{
    registry.add({"BtnConnectDevice", "ارتباط با دستگاه حضور و غياب", kConnection, CommandPage::Commands,
        db::Right::Device, openRegistry, {}, false});
    registry.add({"BtnOnlineConnection", "ارتباط آنلاين", kConnection, CommandPage::Commands,
        db::Right::Device, openLive, {}, false});
}

} // namespace qelvan::terminals::ui
