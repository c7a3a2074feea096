/*
 * Reads a time-clock log file, turns it into punches and either prints them (with --dry-run) or
 * stores them in the database. runImport checks the arguments, picks the line layout from
 * --device-type and takes the marker cards from punches::ReadMarkerCards, replacing each one given
 * by flag. It then reads the whole file, parses it with ReadLog and drops the raw bytes before
 * anything else happens. Refused lines go to stderr as a capped list and into JSON as a full
 * array. The exit status is failed when nothing was read, the store was stopped, no row fell in
 * the date range or any row failed to store.
 */
#include "cli/command.h"

#include "cli/progress.h"
#include "cli/punch_options.h"
#include "cli/terminal.h"
#include "core/user_error.h"
#include "punches/log_reader.h"
#include "punches/marker_cards.h"
#include "punches/punch_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

// Enough to see what is wrong with a file; --json lists them all.
constexpr size_t kShownRefusedLines = 20;

// Builds one {"line", "reason"} object for each refused line, in read order and with no cap. Both
// the dry-run document and the store report use it.
QJsonArray refusedJson(const punches::LogReadResult& read)
{
    QJsonArray lines;
    for (const punches::RefusedLine& r : read.refused)
        lines.append(QJsonObject{{"line", r.line}, {"reason", QString::fromStdString(r.reason)}});
    return lines;
}

void printRefused(Context& ctx, const punches::LogReadResult& read)
{
    // Caps the list at kShownRefusedLines. For example, with 25 refused lines, 20 are printed and
    // then one summary line gives the 5 left over.
    const size_t shown = std::min(read.refused.size(), kShownRefusedLines);
    for (size_t i = 0; i < shown; ++i)
        ctx.err << QString("سطر %1 رد شد: %2")
                       .arg(read.refused[i].line)
                       .arg(QString::fromStdString(read.refused[i].reason))
                << '\n';
    // The summary line appears only when the list was cut short, so shown equals the refused count
    // whenever it is absent.
    if (read.refused.size() > shown)
        ctx.err << QString("و %1 سطر رد شده ديگر").arg(read.refused.size() - shown) << '\n';
}

// Nothing to store is a failed import: most often the file of another
// terminal model or of another period.
QString nothingReadMessage(const punches::LogReadResult& read)
{
    // Separates a file with no punch lines at all from one where every line was refused. Only the
    // second message gives the refused count and points at the device type.
    if (read.refused.empty())
        return "هيچ ترددي در فايل نبود؛ چيزي ثبت نشد";
    return QString("هيچ ترددي از فايل خوانده نشد و %1 سطر رد شد؛ نوع دستگاه و فايل را بررسي کنيد")
        .arg(read.refused.size());
}

// Any UsageError or UserError thrown here happens before the database is opened, except errors
// that come from openDatabase or StorePunches.
int runImport(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--dry-run"},
        {"--device-type", "--file", "--from", "--to", "--dup-window", "--leave-card", "--mission-card"});
    // Positional words are refused. --device-type and --file both need values; --from, --to and
    // the other options are optional.
    if (!args.positional().isEmpty() || !args.hasValue("--device-type") || !args.hasValue("--file"))
        throw UsageError{};
    // The store options are parsed before the file is opened, so anything ReadPunchStoreOptions
    // throws stops the command before any reading.
    const PunchStoreOptions options = ReadPunchStoreOptions(args);
    const punches::LogLayout layout = punches::LayoutForDeviceType(args.value("--device-type").toStdString());
    // LogLayout::None means ReadLog has no layout for this device type. The raw type text goes
    // into the error detail.
    if (layout == punches::LogLayout::None)
        throw UserError("فايل اين نوع دستگاه قابل خواندن نيست", args.value("--device-type").toStdString());
    // The flags replace only the card they name, after passing through NormaliseCard. The other
    // card keeps the value ReadMarkerCards returned.
    punches::MarkerCards markers = punches::ReadMarkerCards();
    if (args.hasValue("--leave-card"))
        markers.leave = punches::NormaliseCard(args.value("--leave-card").toStdString());
    if (args.hasValue("--mission-card"))
        markers.mission = punches::NormaliseCard(args.value("--mission-card").toStdString());

    QFile file(args.value("--file"));
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(
            "فايل تخليه خوانده نشد", (args.value("--file") + ": " + file.errorString()).toStdString());
    // The whole file is read into memory at once. ReadLog gets a view into these bytes, so content
    // must stay alive until ReadLog returns.
    QByteArray content = file.readAll();
    punches::LogReadResult read
        = punches::ReadLog(std::string_view(content.constData(), content.size()), layout, markers);
    // The rows own their texts: the file's bytes are not needed any more.
    content = QByteArray();
    // The count is taken here because read.rows is moved into the store request below. Later
    // reporting and the zero-row check must use readRows, not read.rows.size().
    const size_t readRows = read.rows.size();

    // A dry run never opens the database and stores nothing. Its exit status still follows the
    // same empty-file rule as a real import.
    if (args.has("--dry-run")) {
        QJsonArray rows;
        for (const punches::Punch& p : read.rows) {
            const QString card = QString::fromStdString(p.card);
            const QString date = QString::fromStdString(p.dateText());
            const QString time = QString::fromStdString(p.timeText());
            // JSON mode collects the rows and writes them once after the loop. Text mode prints
            // each row at once as tab-separated card, date, time and the kind's display text. The
            // JSON "mode" field uses StoredKind, not the display text.
            if (ctx.json)
                rows.append(QJsonObject{{"line", p.line}, {"card", card}, {"date", date}, {"time", time},
                    {"mode", punches::StoredKind(p.kind)}});
            else
                ctx.out << card << '\t' << date << '\t' << time << '\t'
                        << QString::fromUtf8(punches::PunchKindText(p.kind)) << '\n';
        }
        // This single compact document holds the rows and the full refused list. printRefused
        // still writes the capped list to stderr afterwards, so JSON consumers read stdout only.
        if (ctx.json)
            ctx.out << QJsonDocument(QJsonObject{{"rows", rows}, {"refused", refusedJson(read)}})
                           .toJson(QJsonDocument::Compact)
                    << '\n';
        printRefused(ctx, read);
        // A dry run that parsed no rows fails the same way a real import of that file would.
        if (read.rows.empty()) {
            ctx.err << nothingReadMessage(read) << '\n';
            return kExitFailed;
        }
        return kExitOk;
    }

    // When no rows were read, result stays default-constructed and the readRows check below
    // returns the failure.
    punches::StoreResult result;
    // The database is opened only when there is something to store, so an empty or fully refused
    // file never touches it.
    if (!read.rows.empty()) {
        db::Database database = openDatabase(ctx);
        // Moved, not copied: a large file's rows are most of the memory.
        const punches::StoreRequest request = options.request(std::move(read.rows));
        // The guard holds the stop flag while StorePunches runs. A stop is reported back as
        // result.stopped rather than as an exception.
        std::atomic<bool> stop{false};
        const InterruptGuard interrupt(stop);
        // One bar is shared by both store phases: the punches first, then the hourly leave and
        // mission phase. Each BarProgress gets its own label.
        TerminalProgress bar(ctx);
        result = punches::StorePunches(database, request, stop, BarProgress(bar, "ثبت ترددها"),
            BarProgress(bar, "مرخصي و ماموريت ساعتي"));
    }

    // The report runs before any exit decision, so failed imports still print their read, refused
    // and stored counts. The refused array rides along as an extra JSON field.
    PrintStoreResult(ctx,
        {static_cast<int>(readRows), static_cast<int>(read.refused.size()), {{"refused", refusedJson(read)}}},
        result);
    printRefused(ctx, read);

    // The checks are ordered from the most basic cause. A file with no rows fails here before the
    // store result, which is empty in that case, is looked at.
    if (readRows == 0) {
        ctx.err << nothingReadMessage(read) << '\n';
        return kExitFailed;
    }
    if (result.stopped) {
        ctx.err << punches::kStoppedMessage << '\n';
        return kExitFailed;
    }
    // visited counts the rows the store looked at. Zero with a non-empty file means every row fell
    // outside the date range, as the message says.
    if (result.visited == 0) {
        ctx.err << "هيچ يک از ترددهاي فايل در محدوده تاريخ نبود؛ چيزي ثبت نشد" << '\n';
        return kExitFailed;
    }
    // The message depends on whether some rows were stored. Either way, any failed row makes the
    // whole command fail.
    if (result.failed > 0) {
        ctx.err << (result.stored > 0 ? QString("%1 تردد ثبت نشد").arg(result.failed)
                                      : QString("هيچ ترددي ثبت نشد"))
                << '\n';
        return kExitFailed;
    }
    // Importing a terminal's whole log again is routine: nothing new is not a fault.
    if (!ctx.json)
        ctx.out << (result.stored > 0 ? QString(punches::kStoredMessage)
                                      : QString("ترددي ثبت نشد؛ همه ترددهاي فايل از قبل ثبت شده بود"))
                << '\n';
    return kExitOk;
}

} // namespace

// Registers the import command with its usage line, its description and runImport as the handler.
void addImportCommand(std::vector<Command>& commands)
{
    commands.push_back({"import",
        "--device-type TYPE --file F [--from D --to D] [--dup-window HH:MM] [--leave-card N] "
        "[--mission-card N] [--dry-run]",
        "خواندن فايل تخليه دستگاه و ثبت ترددها", runImport});
}

} // namespace qelvan::cli
