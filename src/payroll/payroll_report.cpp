#include "payroll/payroll_report.h"

#include "calendar/number_words.h"
#include "core/user_error.h"
#include "payroll/payroll_slip.h"
#include "payroll/payroll_tables.h"

namespace qelvan::payroll {

namespace {

QVariantList valuesOf(const QVariantMap& fields, const QStringList& columns)
{
    QVariantList row;
    row.reserve(columns.size());
    for (const QString& c : columns)
        row << fields.value(c);
    return row;
}

QString shown(const std::optional<Money>& amount)
{
    return amount ? ShownMoneyText(*amount) : QString();
}

} // namespace

const reports::ReportKind& SlipReportKind()
{
    static const reports::ReportKind kind{"FishH", "فيش حقوقي", "FishH", false, LoadSlipReport};
    return kind;
}

void LoadSlipReport(db::Database& db, const calc::WorkSelection& selection, reports::ReportData& data)
{
    const SlipData slips = ComputeSlips(db, selection, {true});
    if (slips.masters.isEmpty())
        throw UserError(kNoSlipsMessage);
    static const QStringList masterColumns = {"PERSONELSID", "PERSONELSCODE", "PERSONELSFIRSTNAME",
        "PERSONELSLASTNAMES", "PERSONELSAX", "Karkard", "EzafeKar", "TatilKar", "KasreKar", "Mamoryat",
        "IsKarkard", "Ezafat", "Kosor", "Hoghogh", "Ezafat_", "Kosor_", "Hoghogh_"};
    static const QStringList detailColumns
        = {"IOPERSONELSId", "Ezafat", "Kosor", "Name", "Type", "NesbatKarkard", "Ezafat_", "Kosor_"};

    reports::Dataset master("frxDBRepFishMaster",
        masterColumns + QStringList{"Ezafat_Shown", "Kosor_Shown", "Hoghogh_Shown", "Hoghogh_Words"});
    for (const char* minutes : {"Karkard", "EzafeKar", "TatilKar", "KasreKar", "Mamoryat"})
        master.setRule(minutes, reports::TextRule::MinuteSum);
    for (const SlipMaster& m : slips.masters) {
        const int64_t payable = m.Hoghogh_.rounded();
        const QString words
            = QString::fromStdString(TDzUtil::NumberToPersianWords(payable < 0 ? -payable : payable));
        master.addRow(valuesOf(FieldsOf(m), masterColumns)
            << ShownMoneyText(m.Ezafat_) << ShownMoneyText(m.Kosor_) << ShownMoneyText(m.Hoghogh_)
            << (payable < 0 ? "منفي " + words : words) + " ريال");
    }
    reports::Dataset detail("frxDBDRepFishH", detailColumns + QStringList{"Ezafat_Shown", "Kosor_Shown"});
    for (const SlipDetail& d : slips.details)
        detail.addRow(valuesOf(FieldsOf(d), detailColumns)
            << shown(d.Type == 1 ? d.Ezafat_ : std::nullopt) << shown(d.Type == 2 ? d.Kosor_ : std::nullopt));
    data.add(std::move(master));
    data.add(std::move(detail));
    data.link("frxDBDRepFishH", "IOPERSONELSId", "frxDBRepFishMaster", "PERSONELSID");
    data.texts.insert("TxtDate", "تاريخ تنظيم:" + reports::TodayText() + " ساعت:" + reports::NowText());
}

} // namespace qelvan::payroll
