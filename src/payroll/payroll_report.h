#pragma once

// The payroll slip as a report: the template FishH over the slip's master
// (frxDBRepFishMaster) and detail (frxDBDRepFishH) rows.

#include "reports/report_catalogue.h"

namespace qelvan::payroll {

// Nobody in the selection has an amount, a coefficient or a rate.
inline constexpr const char* kNoSlipsMessage
    = "براي افراد انتخاب شده در اين دوره هيچ مبلغي از اضافات و کسور ثبت نشده است";

const reports::ReportKind& SlipReportKind();

// Besides the published columns, the master has the scaled totals as shown
// (Ezafat_Shown, Kosor_Shown, Hoghogh_Shown) and the payable amount in
// Persian words (Hoghogh_Words); the detail has Ezafat_Shown and Kosor_Shown.
void LoadSlipReport(db::Database& db, const calc::WorkSelection& selection, reports::ReportData& data);

} // namespace qelvan::payroll
