/*
 * Implements the terminal subcommands: register devices, test the link, download punches and send
 * staff names. runTerminal dispatches on the first word to one handler per subcommand. Handlers
 * that talk to a device go through openTerminal, which loads the stored terminal, builds a driver
 * for its type, applies --timeout-ms and the stop flag, and opens the connection; each handler
 * closes the driver itself. Download and send-names pass a stop flag, held by an InterruptGuard,
 * to the driver and to the steps after it.
 */
#include "cli/command.h"

#include "cli/progress.h"
#include "cli/punch_options.h"
#include "cli/terminal.h"
#include "core/user_error.h"
#include "punches/marker_cards.h"
#include "punches/punch_records.h"
#include "terminals/download.h"
#include "terminals/drivers.h"
#include "terminals/terminal_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

using namespace qelvan::terminals;

// Where a terminal is reached: for a serial device, COM followed by its port number, e.g. COM3;
// otherwise the ip and port joined by a colon.
QString placeText(const Terminal& t)
{
    if (!t.network)
        return QString("COM%1").arg(t.comPort);
    return t.ip + ":" + QString::number(t.port);
}

int runList(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {});
    if (!args.positional().isEmpty())
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    QJsonArray rows;
    for (const Terminal& t : LoadTerminals(database)) {
        // The password is a secret and is never listed.
        if (ctx.json)
            rows.append(QJsonObject{{"id", t.id}, {"name", t.name}, {"type", t.type}, {"number", t.machine},
                {"network", t.network}, {"ip", t.ip}, {"port", t.port}, {"com", t.comPort}});
        else
            ctx.out << t.id << '\t' << t.machine << '\t' << t.type << '\t' << t.name << '\t' << placeText(t)
                    << '\n';
    }
    if (ctx.json)
        ctx.out << QJsonDocument(rows).toJson(QJsonDocument::Compact) << '\n';
    return kExitOk;
}

int runAdd(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(
        rawArgs, {}, {"--name", "--type", "--number", "--ip", "--port", "--com", "--password"});
    // Name, type and number are required, and so is exactly one of --ip and --com: giving both or
    // neither makes the two hasValue results equal and fails.
    if (!args.positional().isEmpty() || !args.hasValue("--name") || !args.hasValue("--type")
        || !args.hasValue("--number") || args.hasValue("--ip") == args.hasValue("--com"))
        throw UsageError{};
    // Parses an option as an int, or fails with a usage error naming the option and its text. It
    // is called only for options already known to be present.
    auto number = [&](const QString& option) {
        bool ok = false;
        const int n = args.value(option).toInt(&ok);
        if (!ok)
            throw UsageError{QString("%1 بايد عدد باشد: %2").arg(option, args.value(option))};
        return n;
    };
    services::Record r;
    r.insert("DEVICENAME", args.value("--name"));
    r.insert("DEVICETYPE", args.value("--type"));
    r.insert("DEVICENMBER", number("--number"));
    if (args.hasValue("--ip")) {
        // The ip branch stores CONNECTIONTYPE 1 with an address and a port, where a missing --port
        // becomes DefaultPort of the given type. The COM branch stores 0 and ignores --port.
        r.insert("CONNECTIONTYPE", 1);
        r.insert("IPADDRESS", args.value("--ip"));
        r.insert(
            "PORTNUMBER", args.hasValue("--port") ? number("--port") : DefaultPort(args.value("--type")));
    } else {
        r.insert("CONNECTIONTYPE", 0);
        r.insert("COMPORT", number("--com"));
    }
    if (args.hasValue("--password")) {
        // The password must parse as an unsigned number, so text or a negative value is a usage
        // error before the database is opened.
        bool ok = false;
        args.value("--password").toUInt(&ok);
        if (!ok)
            throw UsageError{"رمز دستگاه بايد عدد باشد"};
        r.insert("PASSWORD", args.value("--password").toUInt());
    }
    db::Database database = openDatabase(ctx);
    TerminalService service(database);
    const QVariant key = service.save(r, true);
    ctx.out << key.toString() << '\n';
    return kExitOk;
}

DriverOptions optionsFrom(const Arguments& args, const std::atomic<bool>* stop)
{
    DriverOptions options;
    // Only a given --timeout-ms changes the reply timeout; 0, a negative or a non-numeric value is
    // a usage error.
    if (args.hasValue("--timeout-ms")) {
        bool ok = false;
        const int ms = args.value("--timeout-ms").toInt(&ok);
        if (!ok || ms <= 0)
            throw UsageError{"--timeout-ms بايد عدد مثبت باشد"};
        options.replyTimeout = std::chrono::milliseconds(ms);
    }
    options.stop = stop;
    return options;
}

struct Opened {
    Terminal terminal;
    std::unique_ptr<TerminalDriver> driver;
};

// Needs exactly one positional argument, the terminal id. On success the returned driver is open
// and the caller must close it; a failed open throws a UserError carrying the driver's reason.
Opened openTerminal(db::Database& database, const Arguments& args, const std::atomic<bool>* stop)
{
    if (args.positional().size() != 1)
        throw UsageError{};
    Opened o;
    o.terminal = LoadTerminal(database, PositiveId(args.positional()[0]));
    DriverChooser chooser;
    o.driver = CreateDriver(chooser.choose(o.terminal.type), DefaultEnvironment());
    o.driver->setOptions(optionsFrom(args, stop));
    const DriverStatus status = o.driver->open(o.terminal.address());
    if (!status)
        throw UserError("ارتباط با دستگاه امکانپذير نمي باشد: " + status.reason.toStdString());
    return o;
}

int runTest(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--timeout-ms"});
    db::Database database = openDatabase(ctx);
    // Opening and closing without error is the whole test; any failure surfaces as the exception
    // from openTerminal.
    Opened o = openTerminal(database, args, nullptr);
    o.driver->close();
    ctx.out << "بدون خطا" << '\n';
    return kExitOk;
}

int runDownload(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--all", "--dry-run", "--store-partial"},
        {"--from", "--to", "--dup-window", "--timeout-ms"});
    // Punch options are read before the database opens, so bad options fail first.
    const PunchStoreOptions options = ReadPunchStoreOptions(args);
    db::Database database = openDatabase(ctx);
    std::atomic<bool> stop{false};
    const InterruptGuard interrupt(stop);
    Opened o = openTerminal(database, args, &stop);
    const bool all = args.has("--all");
    // With --all, since stays empty and all is passed to DownloadPunches; otherwise since is this
    // terminal's last stored punch.
    const std::string since = all ? std::string() : LastPunchOf(database, o.terminal.id);
    TerminalProgress bar(ctx);
    // The driver's current options, which hold the timeout and stop set by openTerminal, are
    // copied so that adding progress keeps them.
    DriverOptions driverOptions = o.driver->options();
    driverOptions.progress = BarProgress(bar, "دريافت ترددها");
    o.driver->setOptions(driverOptions);
    DownloadResult download = DownloadPunches(*o.driver, all, since, punches::ReadMarkerCards());
    // The device connection is closed before the warnings and the storing below.
    o.driver->close();
    if (download.refused > 0)
        ctx.err << RefusedText(download.refused, download.refusedSample) << '\n';
    if (const QString unowned = punches::UnownedCardsText(download.rows, punches::NamesByCard(database));
        !unowned.isEmpty())
        ctx.err << unowned << '\n';

    if (!download.complete) {
        ctx.err
            << QString("دريافت ترددها کامل نشد: %1؛ %2 تردد خوانده شد").arg(download.error).arg(download.read)
            << '\n';
        // An incomplete download stores nothing and fails unless --store-partial is given,
        // --dry-run is not, and some rows were read. For example, 120 rows read with
        // --store-partial are stored, but the exit still fails further down.
        if (!args.has("--store-partial") || args.has("--dry-run") || download.rows.empty()) {
            ctx.err << "هيچ ترددي ثبت نشد" << '\n';
            return kExitFailed;
        }
    }

    // The dry run prints card, date, time and stored kind for each row, then the read count, and
    // stores nothing.
    if (args.has("--dry-run")) {
        for (const punches::Punch& p : download.rows)
            ctx.out << QString::fromStdString(p.card) << '\t' << QString::fromStdString(p.dateText()) << '\t'
                    << QString::fromStdString(p.timeText()) << '\t' << punches::StoredKind(p.kind) << '\n';
        ctx.out << QString("خوانده شده: %1").arg(download.read) << '\n';
        return kExitOk;
    }

    punches::StoreResult result;
    // With no rows StoreDownload is skipped, and result keeps its default values.
    if (!download.rows.empty())
        result = StoreDownload(database, o.terminal.id, options.request(std::move(download.rows)),
            download.lastPunch, stop, BarProgress(bar, "ثبت ترددها"));
    bar.finish();
    PrintStoreResult(ctx,
        {download.read, std::nullopt, {{"complete", download.complete}, {"refused", download.refused}}},
        result);
    if (result.stopped) {
        ctx.err << punches::kStoppedMessage << '\n';
        return kExitFailed;
    }
    // A partial download that was stored still exits failed, as does any row that failed to store.
    if (!download.complete || result.failed > 0)
        return kExitFailed;
    return kExitOk;
}

int runSendNames(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--timeout-ms"});
    db::Database database = openDatabase(ctx);
    std::atomic<bool> stop{false};
    const InterruptGuard interrupt(stop);
    Opened o = openTerminal(database, args, &stop);
    const NamesResult result = SendNames(database, *o.driver, stop);
    o.driver->close();
    // The count sent is printed even when an error follows; the error then fails the command.
    ctx.out << QString("نام %1 نفر به دستگاه فرستاده شد").arg(result.sent) << '\n';
    if (!result.error.isEmpty()) {
        ctx.err << result.error << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

int runTerminal(Context& ctx, const QStringList& args)
{
    if (args.isEmpty())
        throw UsageError{};
    const QString sub = args.first();
    const QStringList rest = args.mid(1);
    if (sub == "list")
        return runList(ctx, rest);
    if (sub == "add")
        return runAdd(ctx, rest);
    if (sub == "test")
        return runTest(ctx, rest);
    if (sub == "download")
        return runDownload(ctx, rest);
    if (sub == "send-names")
        return runSendNames(ctx, rest);
    // An unknown subcommand is a usage error naming it; a missing one is caught above.
    throw UsageError{"فرمان ناشناخته: " + sub};
}

} // namespace

void addTerminalCommand(std::vector<Command>& commands)
{
    commands.push_back({"terminal",
        "list | add --name N --type T --number K (--ip A [--port P] | --com N) [--password N] | test ID | "
        "download ID [--all] [--from D --to D] [--dup-window HH:MM] [--dry-run] [--store-partial] | "
        "send-names ID   (test, download, send-names: [--timeout-ms MS])",
        "دستگاههاي حضور و غياب: ثبت، آزمون ارتباط، دريافت ترددها و ارسال نام پرسنل", runTerminal});
}

} // namespace qelvan::cli
