/*
 * Implements the "demo" command. It checks that --employees, --from and --to are all given,
 * validates the count, the seed and the Jalali date range, and then calls demo::GenerateDemo while
 * a terminal progress bar shows its percent. The counts it returns are printed as JSON or as one
 * summary line.
 */
#include "cli/command.h"

#include "calendar/jalali_day_number.h"
#include "cli/progress.h"
#include "core/user_error.h"
#include "demo/demo_data.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

int runDemo(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--employees", "--from", "--to", "--seed"});
    // All three value options are required, and positional words are not allowed.
    if (!args.positional().isEmpty() || !args.hasValue("--employees") || !args.hasValue("--from")
        || !args.hasValue("--to"))
        throw UsageError{};
    bool ok = false;
    demo::DemoOptions options;
    options.employees = args.value("--employees").toInt(&ok);
    // The employee count must be between 1 and 1,000,000.
    if (!ok || options.employees <= 0 || options.employees > 1'000'000)
        throw UsageError{"--employees بايد يک عدد مثبت باشد"};
    // The seed defaults to "1" and must parse as an unsigned 64-bit number.
    options.seed = args.value("--seed", "1").toULongLong(&ok);
    if (!ok)
        throw UsageError{"--seed بايد يک عدد باشد"};
    options.firstDay = JalaliToDayNumber(args.value("--from").toStdString());
    options.lastDay = JalaliToDayNumber(args.value("--to").toStdString());
    // Equal dates are accepted, which gives a one-day range.
    if (options.firstDay > options.lastDay)
        throw UserError("از تاريخ بعد از تا تاريخ است");
    db::Database database = openDatabase(ctx);
    demo::DemoSummary summary;
    {
        TerminalProgress bar(ctx);
        summary = demo::GenerateDemo(
            database, options, [&](int percent) { bar.update(percent, "ساخت داده نمونه"); });
    }
    if (ctx.json) {
        // punches is cast to qint64 for the JSON value.
        ctx.out << QJsonDocument(
            QJsonObject{{"employees", summary.employees}, {"punches", static_cast<qint64>(summary.punches)},
                {"leaves", summary.leaves}, {"missions", summary.missions}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
    } else if (!ctx.quiet) {
        ctx.out << QString("داده نمونه ساخته شد: %1 کارمند، %2 تردد، %3 مرخصي، %4 ماموريت")
                       .arg(summary.employees)
                       .arg(summary.punches)
                       .arg(summary.leaves)
                       .arg(summary.missions)
                << '\n';
    }
    return kExitOk;
}

} // namespace

void addDemoCommand(std::vector<Command>& commands)
{
    commands.push_back({"demo", "--employees N --from YYYY/MM/DD --to YYYY/MM/DD [--seed S]",
        "ساخت سازمان نمونه با کارمندان، شيفت ها، ترددها و مرخصي ها", runDemo});
}

} // namespace qelvan::cli
