#include "cli/command.h"

#include "cli/progress.h"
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

QString modeText(int mode)
{
    return mode == 1 ? "مرخصي" : mode == 2 ? "ماموريت" : "";
}

int runImport(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--dry-run"},
        {"--device-type", "--file", "--from", "--to", "--dup-window", "--leave-card", "--mission-card"});
    if (!args.positional().isEmpty() || !args.hasValue("--device-type") || !args.hasValue("--file"))
        throw UsageError{};
    const punches::LogLayout layout = punches::LayoutForDeviceType(args.value("--device-type").toStdString());
    if (layout == punches::LogLayout::None)
        throw UserError("فايل اين نوع دستگاه قابل خواندن نيست", args.value("--device-type").toStdString());
    if (args.hasValue("--from") != args.hasValue("--to"))
        throw UserError("لطفا مقدار از تاريخ و تا تاريخ را تعيين نماييد");
    punches::MarkerCards markers = punches::ReadMarkerCards();
    if (args.hasValue("--leave-card"))
        markers.leave = punches::NormaliseCard(args.value("--leave-card").toStdString());
    if (args.hasValue("--mission-card"))
        markers.mission = punches::NormaliseCard(args.value("--mission-card").toStdString());

    QFile file(args.value("--file"));
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(
            "فايل تخليه خوانده نشد", (args.value("--file") + ": " + file.errorString()).toStdString());
    const QByteArray content = file.readAll();
    const punches::LogReadResult read
        = punches::ReadLog(std::string_view(content.constData(), content.size()), layout, markers);

    if (args.has("--dry-run")) {
        QJsonArray rows;
        for (const punches::LogPunch& p : read.rows) {
            if (ctx.json)
                rows.append(QJsonObject{{"card", QString::fromStdString(p.CARDNO)},
                    {"date", QString::fromStdString(p.IOSDATE)}, {"time", QString::fromStdString(p.IOTIME)},
                    {"mode", p.SETIOMODE}});
            else
                ctx.out << QString::fromStdString(p.CARDNO) << '\t' << QString::fromStdString(p.IOSDATE)
                        << '\t' << QString::fromStdString(p.IOTIME) << '\t' << modeText(p.SETIOMODE) << '\n';
        }
        if (ctx.json)
            ctx.out << QJsonDocument(QJsonObject{{"rows", rows}, {"failedLine", read.failedLine}})
                           .toJson(QJsonDocument::Compact)
                    << '\n';
    }
    if (read.failedLine > 0)
        ctx.err << QString("خواندن فايل در سطر %1 متوقف شد: %2")
                       .arg(read.failedLine)
                       .arg(QString::fromStdString(read.failure))
                << '\n';
    if (!read.skippedLines.empty())
        ctx.err << QString("%1 سطر خوانده نشد (اولين: سطر %2)")
                       .arg(read.skippedLines.size())
                       .arg(read.skippedLines.front())
                << '\n';
    if (args.has("--dry-run"))
        return read.failedLine > 0 ? kExitFailed : kExitOk;

    db::Database database = openDatabase(ctx);
    punches::StoreRequest request;
    request.rows = read.rows;
    request.from = args.value("--from");
    request.to = args.value("--to");
    request.duplicateWindow = args.value("--dup-window", "00:01");
    std::atomic<bool> stop{false};
    StopOnInterrupt(&stop);
    punches::StoreResult result;
    {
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
    }
    StopOnInterrupt(nullptr);

    if (ctx.json) {
        ctx.out << QJsonDocument(
            QJsonObject{{"read", static_cast<int>(read.rows.size())}, {"stored", result.stored},
                {"duplicates", result.duplicates}, {"failed", result.failed},
                {"failures", QJsonArray::fromStringList(result.failures)}, {"stopped", result.stopped},
                {"leaves", result.pass.leaves}, {"missions", result.pass.missions}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
    } else {
        ctx.out << QString("خوانده شده: %1، ثبت شده: %2، تکراري: %3، ثبت نشده: %4")
                       .arg(read.rows.size())
                       .arg(result.stored)
                       .arg(result.duplicates)
                       .arg(result.failed)
                << '\n';
        for (const QString& f : result.failures)
            ctx.out << f << '\n';
        if (result.passRan)
            ctx.out << QString("مرخصي ساعتي: %1، ماموريت ساعتي: %2")
                           .arg(result.pass.leaves)
                           .arg(result.pass.missions)
                    << '\n';
    }
    if (result.stopped) {
        ctx.err << punches::kStoppedMessage << '\n';
        return kExitFailed;
    }
    if (!ctx.json)
        ctx.out << punches::kStoredMessage << '\n';
    return result.failed > 0 || read.failedLine > 0 ? kExitFailed : kExitOk;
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
