/*
 * Turns computed payroll slips into report data for the FishH template. Each dataset column is a
 * SlipColumn whose value function reads one field of a master or detail row. datasetOf runs every
 * function over every row, and fieldsOf does the same for a single row into a map. LoadSlipReport
 * computes the slips, adds both datasets, links detail rows to their master by person key and sets
 * the print-time text. The column lists are function-local statics built on first call and shared
 * by reference.
 */
#include "payroll/payroll_report.h"

#include "calendar/number_words.h"
#include "core/user_error.h"
#include "payroll/payroll_slip.h"
#include "payroll/payroll_tables.h"

namespace qelvan::payroll {

namespace {

using reports::TextRule;

// Money as plain decimal text, the form the master and detail money columns carry.
QVariant plain(Money amount)
{
    return PlainMoneyText(amount);
}

QVariant plain(const std::optional<Money>& amount)
{
    // An absent amount yields an invalid QVariant, the null cell that datasets receive.
    return amount ? plain(*amount) : QVariant();
}

// An amount as lists show it; empty when the row has none of that kind.
QVariant shown(const std::optional<Money>& amount)
{
    // Unlike plain, an absent amount gives an empty string rather than a null value.
    return amount ? ShownMoneyText(*amount) : QString();
}

QVariant inWords(Money amount)
{
    // Rounds to whole units first, then spells the magnitude; for a rounded payable of -1200, the
    // words of 1200 get the negative prefix, and every result gets the currency suffix.
    const int64_t payable = amount.rounded();
    const QString words
        = QString::fromStdString(TDzUtil::NumberToPersianWords(payable < 0 ? -payable : payable));
    return (payable < 0 ? "منفي " + words : words) + " ريال";
}

template <typename Row> QVariantMap fieldsOf(const QList<SlipColumn<Row>>& columns, const Row& row)
{
    QVariantMap fields;
    for (const SlipColumn<Row>& c : columns)
        fields.insert(c.name, c.value(row));
    return fields;
}

template <typename Row>
reports::Dataset datasetOf(const QString& name, const QList<SlipColumn<Row>>& columns, const QList<Row>& rows)
{
    // The names are collected first, because the dataset is created with its full column list
    // before any rule or row is added.
    QStringList names;
    for (const SlipColumn<Row>& c : columns)
        names << c.name;
    reports::Dataset d(name, names);
    // Columns left at TextRule::Plain get no setRule call; only the minute columns carry another
    // rule.
    for (const SlipColumn<Row>& c : columns)
        if (c.rule != TextRule::Plain)
            d.setRule(c.name, c.rule);
    for (const Row& row : rows) {
        QVariantList values;
        values.reserve(columns.size());
        // Values are appended in column order, so position c of each row lines up with names[c].
        for (const SlipColumn<Row>& c : columns)
            values << c.value(row);
        d.addRow(std::move(values));
    }
    return d;
}

} // namespace

const reports::ReportKind& SlipReportKind()
{
    // Built once on first call and returned by reference, so every caller sees the same kind,
    // whose loader is LoadSlipReport.
    static const reports::ReportKind kind{
        "FishH", "فيش حقوقي", "FishH", false, LoadSlipReport, "", false, true};
    return kind;
}

const QList<SlipColumn<SlipMaster>>& SlipMasterColumns()
{
    using M = SlipMaster;
    // The five minute columns carry TextRule::MinuteSum; the money lambdas need no -> QVariant
    // because plain, shown and inWords already return QVariant.
    static const QList<SlipColumn<M>> columns = {
        {"PERSONELSID", [](const M& m) -> QVariant { return m.PERSONELSID; }},
        {"PERSONELSCODE", [](const M& m) -> QVariant { return m.PERSONELSCODE; }},
        {"PERSONELSFIRSTNAME", [](const M& m) -> QVariant { return m.PERSONELSFIRSTNAME; }},
        {"PERSONELSLASTNAMES", [](const M& m) -> QVariant { return m.PERSONELSLASTNAMES; }},
        {"PERSONELSAX", [](const M& m) -> QVariant { return m.PERSONELSAX; }},
        {"Karkard", [](const M& m) -> QVariant { return m.Karkard; }, TextRule::MinuteSum},
        {"EzafeKar", [](const M& m) -> QVariant { return m.EzafeKar; }, TextRule::MinuteSum},
        {"TatilKar", [](const M& m) -> QVariant { return m.TatilKar; }, TextRule::MinuteSum},
        {"KasreKar", [](const M& m) -> QVariant { return m.KasreKar; }, TextRule::MinuteSum},
        {"Mamoryat", [](const M& m) -> QVariant { return m.Mamoryat; }, TextRule::MinuteSum},
        {"IsKarkard", [](const M& m) -> QVariant { return m.IsKarkard; }},
        {"Ezafat", [](const M& m) { return plain(m.Ezafat); }},
        {"Kosor", [](const M& m) { return plain(m.Kosor); }},
        {"Hoghogh", [](const M& m) { return plain(m.Hoghogh); }},
        {"Ezafat_", [](const M& m) { return plain(m.Ezafat_); }},
        {"Kosor_", [](const M& m) { return plain(m.Kosor_); }},
        {"Hoghogh_", [](const M& m) { return plain(m.Hoghogh_); }},
        {"Ezafat_Shown", [](const M& m) { return shown(m.Ezafat_); }},
        {"Kosor_Shown", [](const M& m) { return shown(m.Kosor_); }},
        {"Hoghogh_Shown", [](const M& m) { return shown(m.Hoghogh_); }},
        {"Hoghogh_Words", [](const M& m) { return inWords(m.Hoghogh_); }},
    };
    return columns;
}

const QList<SlipColumn<SlipDetail>>& SlipDetailColumns()
{
    using D = SlipDetail;
    static const QList<SlipColumn<D>> columns = {
        {"IOPERSONELSId", [](const D& d) -> QVariant { return d.IOPERSONELSId; }},
        {"Ezafat", [](const D& d) { return plain(d.Ezafat); }},
        {"Kosor", [](const D& d) { return plain(d.Kosor); }},
        {"Name", [](const D& d) -> QVariant { return d.Name; }},
        {"Type", [](const D& d) -> QVariant { return StoredCode(d.Type); }},
        {"NesbatKarkard", [](const D& d) -> QVariant { return StoredCode(d.NesbatKarkard); }},
        {"Ezafat_", [](const D& d) { return plain(d.Ezafat_); }},
        {"Kosor_", [](const D& d) { return plain(d.Kosor_); }},
        {"Ezafat_Shown",
            [](const D& d) { return shown(d.Type == ItemType::Addition ? d.Ezafat_ : std::nullopt); }},
        {"Kosor_Shown",
            [](const D& d) { return shown(d.Type == ItemType::Deduction ? d.Kosor_ : std::nullopt); }},
    };
    return columns;
}

QVariantMap FieldsOf(const SlipMaster& master)
{
    return fieldsOf(SlipMasterColumns(), master);
}

QVariantMap FieldsOf(const SlipDetail& detail)
{
    return fieldsOf(SlipDetailColumns(), detail);
}

void LoadSlipReport(db::Database& db, const calc::WorkSelection& selection, reports::ReportData& data)
{
    const SlipData slips = ComputeSlips(db, selection, {true});
    // Throws before anything is added, so data is left untouched when no person has a slip.
    if (slips.masters.isEmpty())
        throw UserError(kNoSlipsMessage);
    data.add(datasetOf("frxDBRepFishMaster", SlipMasterColumns(), slips.masters));
    data.add(datasetOf("frxDBDRepFishH", SlipDetailColumns(), slips.details));
    // Detail rows join their master where IOPERSONELSId equals PERSONELSID.
    data.link("frxDBDRepFishH", "IOPERSONELSId", "frxDBRepFishMaster", "PERSONELSID");
    // Date and time are taken when the data is loaded, not when the report is printed.
    data.texts.insert("TxtDate", "تاريخ تنظيم:" + reports::TodayText() + " ساعت:" + reports::NowText());
}

} // namespace qelvan::payroll
