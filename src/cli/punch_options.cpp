/*
 * Shared plumbing for commands that store punches: it reads the period and duplicate window from
 * the arguments, builds the store request, turns store-loop progress into bar percentages and
 * prints the outcome. ReadPunchStoreOptions fills a PunchStoreOptions, and its request() carries
 * those settings to the store along with the punches. PrintStoreResult reports the StoreResult
 * together with the command's own StoreReport, either as one compact JSON line or as text lines.
 */
#include "cli/punch_options.h"

#include "cli/progress.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace qelvan::cli {

// Takes the punches by value and moves them in, so a caller passing std::move hands them over
// without a copy; range and window are copied from this object unchanged.
punches::StoreRequest PunchStoreOptions::request(std::vector<punches::Punch> punches) const
{
    punches::StoreRequest r;
    r.punches = std::move(punches);
    r.range = range;
    r.duplicateWindow = duplicateWindow;
    return r;
}

PunchStoreOptions ReadPunchStoreOptions(const Arguments& args)
{
    PunchStoreOptions options;
    // A missing --dup-window falls back to "00:01"; any text the reader refuses stops the command
    // with a UsageError that quotes the text.
    const QString window = args.value("--dup-window", "00:01");
    const std::optional<int> minutes = punches::ReadDuplicateWindow(window.toStdString());
    if (!minutes)
        throw UsageError{QString(punches::kWrongDuplicateWindowMessage) + ": " + window};
    options.duplicateWindow = *minutes;
    // The range stays empty unless at least one bound is given; then both values, one possibly
    // empty, go to ParsePeriod.
    if (args.hasValue("--from") || args.hasValue("--to"))
        options.range = calc::ParsePeriod(args.value("--from"), args.value("--to"));
    return options;
}

punches::LoopProgress BarProgress(TerminalProgress& bar, const QString& caption)
{
    // The lambda holds the bar by reference, so the bar must outlive every call of the returned
    // progress.
    return [&bar, caption](int64_t done, int64_t total) {
        // Whole percent done: 37 of 200 gives 3700 / 200 = 18; a total of 0 divides by 1 instead
        // of by zero.
        bar.update(static_cast<int>(done * 100 / std::max<int64_t>(total, 1)), caption);
    };
}

void PrintStoreResult(Context& ctx, const StoreReport& report, const punches::StoreResult& result)
{
    if (ctx.json) {
        // leaves and missions are written here even when the pass did not run, unlike the text
        // form.
        QJsonObject o{{"read", report.read}, {"stored", result.stored}, {"duplicates", result.duplicates},
            {"failed", result.failed}, {"failures", QJsonArray::fromStringList(result.failures)},
            {"stopped", result.stopped}, {"leaves", result.pass.leaves}, {"missions", result.pass.missions}};
        // Command fields go in after the store's own, so a key of the same name replaces the
        // store's value.
        for (auto at = report.json.begin(); at != report.json.end(); ++at)
            o.insert(at.key(), at.value());
        ctx.out << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
        return;
    }
    QString counts = QString("خوانده شده: %1، ثبت شده: %2، تکراري: %3، ثبت نشده: %4")
                         .arg(report.read)
                         .arg(result.stored)
                         .arg(result.duplicates)
                         .arg(result.failed);
    if (report.refusedLines)
        counts += QString("، سطر رد شده: %1").arg(*report.refusedLines);
    ctx.out << counts << '\n';
    for (const QString& f : result.failures)
        ctx.out << f << '\n';
    // The pass line appears only when the pass ran.
    if (result.passRan)
        ctx.out
            << QString("مرخصي ساعتي: %1، ماموريت ساعتي: %2").arg(result.pass.leaves).arg(result.pass.missions)
            << '\n';
}

} // namespace qelvan::cli
