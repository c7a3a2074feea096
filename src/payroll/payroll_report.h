#pragma once

// The payroll slip as a report: the template FishH over the slip's master
// (frxDBRepFishMaster) and detail (frxDBDRepFishH) rows.

#include "payroll/slip_pricing.h"
#include "reports/report_catalogue.h"

#include <QList>
#include <QVariant>
#include <QVariantMap>

namespace qelvan::payroll {

// Nobody in the selection has an amount, a coefficient or a rate.
inline constexpr const char* kNoSlipsMessage
    = "براي افراد انتخاب شده در اين دوره هيچ مبلغي از اضافات و کسور ثبت نشده است";

const reports::ReportKind& SlipReportKind();

// One column of a slip dataset: the name templates bind to, its value in a
// row, and the rule its value is shown by.
template <typename Row> struct SlipColumn {
    const char* name;
    QVariant (*value)(const Row& row);
    reports::TextRule rule = reports::TextRule::Plain;
};

// The columns of the master and of the detail dataset, in order. Money is
// plain decimal text, minutes are integers, an empty scaled amount is NULL.
// Besides the computed fields, the master has the scaled totals as shown
// (Ezafat_Shown, Kosor_Shown, Hoghogh_Shown) and the payable amount in
// Persian words (Hoghogh_Words); the detail has the scaled amount of its
// kind as shown (Ezafat_Shown, Kosor_Shown).
const QList<SlipColumn<SlipMaster>>& SlipMasterColumns();
const QList<SlipColumn<SlipDetail>>& SlipDetailColumns();

// A row under its column names.
QVariantMap FieldsOf(const SlipMaster& master);
QVariantMap FieldsOf(const SlipDetail& detail);

void LoadSlipReport(db::Database& db, const calc::WorkSelection& selection, reports::ReportData& data);

} // namespace qelvan::payroll
