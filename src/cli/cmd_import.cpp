#include "cli/command.h"

#include "calc/work_selection.h"
#include "cli/progress.h"
#include "cli/terminal.h"
#include "core/clock_time.h"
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

QString modeText(int mode)
{
    return mode == 1 ? "مرخصي" : mode == 2 ? "ماموريت" : "";
}

// The duplicate window as the window's HH:MM box takes it.
bool IsHourMinute(const QString& text)
{
    return text.size() == 5 && text[2] == ':' && ReadTimeStrict(text.toStdString()).has_value();
}

QJsonArray refusedJson(const punches::LogReadResult& read)
{
    QJsonArray lines;
    for (const punches::RefusedLine& r : read.refused)
        lines.append(QJsonObject{{"line", r.line}, {"reason", QString::fromStdString(r.reason)}});
    return lines;
}

void printRefused(Context& ctx, const punches::LogReadResult& read)
{
    const size_t shown = std::min(read.refused.size(), kShownRefusedLines);
    for (size_t i = 0; i < shown; ++i)
        ctx.err << QString("سطر %1 رد شد: %2")
                       .arg(read.refused[i].line)
                       .arg(QString::fromStdString(read.refused[i].reason))
                << '\n';
    if (read.refused.size() > shown)
        ctx.err << QString("و %1 سطر رد شده ديگر").arg(read.refused.size() - shown) << '\n';
}

// Nothing to store is a failed import: most often the file of another
// terminal model or of another period.
QString nothingReadMessage(const punches::LogReadResult& read)
{
    if (read.refused.empty())
        return "هيچ ترددي در فايل نبود؛ چيزي ثبت نشد";
    return QString("هيچ ترددي از فايل خوانده نشد و %1 سطر رد شد؛ نوع دستگاه و فايل را بررسي کنيد")
        .arg(read.refused.size());
}

int runImport(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--dry-run"},
        {"--device-type", "--file", "--from", "--to", "--dup-window", "--leave-card", "--mission-card"});
    if (!args.positional().isEmpty() || !args.hasValue("--device-type") || !args.hasValue("--file"))
        throw UsageError{};
    const QString duplicateWindow = args.value("--dup-window", "00:01");
    if (!IsHourMinute(duplicateWindow))
        throw UsageError{
            QString("محدوده زمان تکراري بايد به شکل HH:MM باشد، مانند 00:01: %1").arg(duplicateWindow)};
    const punches::LogLayout layout = punches::LayoutForDeviceType(args.value("--device-type").toStdString());
    if (layout == punches::LogLayout::None)
        throw UserError("فايل اين نوع دستگاه قابل خواندن نيست", args.value("--device-type").toStdString());
    // A range, when given, is read as every command reads a period.
    QString from, to;
    if (args.hasValue("--from") || args.hasValue("--to")) {
        const calc::DayRange range = calc::ParsePeriod(args.value("--from"), args.value("--to"));
        from = range.firstText();
        to = range.lastText();
    }
    punches::MarkerCards markers = punches::ReadMarkerCards();
    if (args.hasValue("--leave-card"))
        markers.leave = punches::NormaliseCard(args.value("--leave-card").toStdString());
    if (args.hasValue("--mission-card"))
        markers.mission = punches::NormaliseCard(args.value("--mission-card").toStdString());

    QFile file(args.value("--file"));
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(
            "فايل تخليه خوانده نشد", (args.value("--file") + ": " + file.errorString()).toStdString());
    QByteArray content = file.readAll();
    punches::LogReadResult read
        = punches::ReadLog(std::string_view(content.constData(), content.size()), layout, markers);
    // The rows own their texts: the file's bytes are not needed any more.
    content = QByteArray();
    const size_t readRows = read.rows.size();

    if (args.has("--dry-run")) {
        QJsonArray rows;
        for (const punches::LogPunch& p : read.rows) {
            if (ctx.json)
                rows.append(QJsonObject{{"line", p.line}, {"card", QString::fromStdString(p.CARDNO)},
                    {"date", QString::fromStdString(p.IOSDATE)}, {"time", QString::fromStdString(p.IOTIME)},
                    {"mode", p.SETIOMODE}});
            else
                ctx.out << QString::fromStdString(p.CARDNO) << '\t' << QString::fromStdString(p.IOSDATE)
                        << '\t' << QString::fromStdString(p.IOTIME) << '\t' << modeText(p.SETIOMODE) << '\n';
        }
        if (ctx.json)
            ctx.out << QJsonDocument(QJsonObject{{"rows", rows}, {"refused", refusedJson(read)}})
                           .toJson(QJsonDocument::Compact)
                    << '\n';
        printRefused(ctx, read);
        if (read.rows.empty()) {
            ctx.err << nothingReadMessage(read) << '\n';
            return kExitFailed;
        }
        return kExitOk;
    }

    punches::StoreResult result;
    if (!read.rows.empty()) {
        db::Database database = openDatabase(ctx);
        punches::StoreRequest request;
        request.rows = std::move(read.rows); // not copied: a large file's rows are most of the memory
        request.from = from;
        request.to = to;
        request.duplicateWindow = duplicateWindow;
        std::atomic<bool> stop{false};
        StopOnInterrupt(&stop);
        TerminalProgress bar(ctx);
        result = punches::StorePunches(
            database, request, stop,
            [&](int64_t done, int64_t total) {
                bar.update(static_cast<int>(done * 100 / std::max<int64_t>(total, 1)), "ثبت ترددها");
            },
            [&](int64_t done, int64_t total) {
                bar.update(
                    static_cast<int>(done * 100 / std::max<int64_t>(total, 1)), "مرخصي و ماموريت ساعتي");
            });
        StopOnInterrupt(nullptr);
    }

    if (ctx.json) {
        ctx.out << QJsonDocument(QJsonObject{{"read", static_cast<int>(readRows)}, {"stored", result.stored},
                                     {"duplicates", result.duplicates}, {"failed", result.failed},
                                     {"failures", QJsonArray::fromStringList(result.failures)},
                                     {"stopped", result.stopped}, {"leaves", result.pass.leaves},
                                     {"missions", result.pass.missions}, {"refused", refusedJson(read)}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
    } else {
        ctx.out << QString("خوانده شده: %1، ثبت شده: %2، تکراري: %3، ثبت نشده: %4، سطر رد شده: %5")
                       .arg(readRows)
                       .arg(result.stored)
                       .arg(result.duplicates)
                       .arg(result.failed)
                       .arg(read.refused.size())
                << '\n';
        for (const QString& f : result.failures)
            ctx.out << f << '\n';
        if (result.passRan)
            ctx.out << QString("مرخصي ساعتي: %1، ماموريت ساعتي: %2")
                           .arg(result.pass.leaves)
                           .arg(result.pass.missions)
                    << '\n';
    }
    printRefused(ctx, read);

    if (readRows == 0) {
        ctx.err << nothingReadMessage(read) << '\n';
        return kExitFailed;
    }
    if (result.stopped) {
        ctx.err << punches::kStoppedMessage << '\n';
        return kExitFailed;
    }
    if (result.visited == 0) {
        ctx.err << "هيچ يک از ترددهاي فايل در محدوده تاريخ نبود؛ چيزي ثبت نشد" << '\n';
        return kExitFailed;
    }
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

void addImportCommand(std::vector<Command>& commands)
{
    commands.push_back({"import",
        "--device-type TYPE --file F [--from D --to D] [--dup-window HH:MM] [--leave-card N] "
        "[--mission-card N] [--dry-run]",
        "خواندن فايل تخليه دستگاه و ثبت ترددها", runImport});
}

} // namespace qelvan::cli
