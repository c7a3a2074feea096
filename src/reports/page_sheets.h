#pragma once

// Small forms (the payroll slip) printed two or four to an A4 sheet and cut
// apart: the form is laid out on a page the size of one piece, then the
// pages are placed on the sheets with cut marks between the pieces.

#include "reports/report_engine.h"
#include "reports/report_template.h"

namespace qelvan::reports {

// The form counts an A4 sheet can carry.
bool IsFormsPerSheet(int perSheet);

// The template with every page made a page of one piece of a sheet of
// `perSheet` forms (210 x 170 mm, scaled down to its piece by
// ImposeOnSheets); the template unchanged for one per sheet.
ReportTemplate FitToSheetPiece(ReportTemplate report, int perSheet);

// The pages `perSheet` to an A4 sheet (two on a portrait sheet, one above
// the other; four on a landscape one, two by two, first at the top right),
// each scaled to its piece, with cut marks on the edges and where the cuts
// cross. One per sheet gives the report unchanged.
RenderedReport ImposeOnSheets(const RenderedReport& report, int perSheet);

} // namespace qelvan::reports
