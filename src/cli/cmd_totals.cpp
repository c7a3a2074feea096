/*
 * Prints each selected person's totals for the period as a tab-separated table or a JSON array.
 * columnsOf turns one PersonTotals into two objects keyed by report column names, one of raw
 * values and one of display texts. runTotals either prints the texts of a fixed column list or, in
 * JSON, nests the texts under "text" in each values object.
 */
#include "cli/command.h"

#include "reports/report_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

// A person's totals by the column names reports bind to: stored values, and
// the same keys with the texts reports show.
std::pair<QJsonObject, QJsonObject> columnsOf(const reports::PersonTotals& t)
{
    QJsonObject values{{"PersonID", t.personId}, {"CardNo", t.cardNo}, {"FullName", t.fullName}};
    QJsonObject texts{
        {"PersonID", QString::number(t.personId)}, {"CardNo", t.cardNo}, {"FullName", t.fullName}};
    // Minute sums keep their long long value and show as MinuteSumText; the counts below show as
    // plain numbers.
    const std::pair<const char*, long long> minutes[]
        = {{"SumOverTime", t.sumOverTime}, {"SumUnderTime", t.sumUnderTime}, {"SumMorakhasi", t.sumMorakhasi},
            {"SumMamoryat", t.sumMamoryat}, {"SumWorking", t.sumWorking},
            {"SumOverTimeFirst", t.sumOverTimeFirst}, {"SumOverTimeLast", t.sumOverTimeLast},
            {"SumOverTimeHoliday", t.sumOverTimeHoliday}, {"SumDelay", t.sumDelay}, {"SumHurry", t.sumHurry}};
    for (const auto& [name, value] : minutes) {
        values.insert(name, value);
        texts.insert(name, reports::MinuteSumText(value));
    }
    const std::pair<const char*, int> counts[]
        = {{"SumHozorDay", t.sumHozorDay}, {"SumGhayeb", t.sumGhayeb}, {"SumKarkard", t.sumKarkard}};
    for (const auto& [name, value] : counts) {
        values.insert(name, value);
        texts.insert(name, QString::number(value));
    }
    // A missing average becomes JSON null with an empty text. A present one is divided by 1440.0
    // before TimeOfDayText, so 480 gives 0.3333.
    values.insert("AvgIn1", t.avgIn1 ? QJsonValue(*t.avgIn1) : QJsonValue());
    texts.insert("AvgIn1", t.avgIn1 ? reports::TimeOfDayText(*t.avgIn1 / 1440.0) : QString());
    return {values, texts};
}

int runTotals(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--from", "--to", "--person", "--group"});
    if (!args.positional().isEmpty())
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    const calc::WorkSelection selection = SelectionFromArguments(database, args);
    const QList<reports::PersonTotals> rows = reports::LoadPersonTotals(database, selection);
    QJsonArray all;
    // These names fix both the header and the order of each text row. PersonID is left out of the
    // table, though JSON rows carry it.
    const char* shown[] = {"CardNo", "FullName", "SumWorking", "SumOverTime", "SumUnderTime", "SumDelay",
        "SumHurry", "SumMorakhasi", "SumMamoryat", "SumOverTimeFirst", "SumOverTimeLast",
        "SumOverTimeHoliday", "SumHozorDay", "SumGhayeb", "SumKarkard", "AvgIn1"};
    // The header is left out in quiet mode, leaving only data rows.
    if (!ctx.json && !ctx.quiet)
        ctx.out << QStringList(std::begin(shown), std::end(shown)).join('\t') << '\n';
    for (const reports::PersonTotals& t : rows) {
        auto [values, texts] = columnsOf(t);
        if (ctx.json) {
            // Each JSON row is the values object with the texts nested under text; with no rows
            // the output is [].
            values.insert("text", texts);
            all.append(values);
            continue;
        }
        QStringList line;
        for (const char* name : shown)
            line << texts.value(name).toString();
        ctx.out << line.join('\t') << '\n';
    }
    if (ctx.json)
        ctx.out << QJsonDocument(all).toJson(QJsonDocument::Compact) << '\n';
    return kExitOk;
}

} // namespace

void addTotalsCommand(std::vector<Command>& commands)
{
    commands.push_back({"totals", "--from DATE --to DATE [--person ID | --group ID]",
        "جمع کارکرد هر نفر در دوره (ساعت ها به صورت HH:MM)", runTotals});
}

} // namespace qelvan::cli
