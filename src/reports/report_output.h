#pragma once

// The outputs of a laid-out report that need no painter: the plain text
// (also what the golden tests compare), the ";"-separated values, HTML,
// rich text (RTF), XML and xlsx. Each printed band is one line or row, its texts in reading order
// (right to left). Files appear whole or not at all.

#include "reports/report_engine.h"

#include <QString>
#include <QStringList>

namespace qelvan::reports {

QString ReportText(const RenderedReport& report);
QString ReportCsv(const RenderedReport& report);
QString ReportHtml(const RenderedReport& report);
// Each printed band a right-to-left table row, a page break between pages.
QByteArray ReportRtf(const RenderedReport& report);
// Every page with its text objects where they print (pixels at 96 dpi), in
// the bands they belong to.
QByteArray ReportXml(const RenderedReport& report);

// Writes the text, CSV, HTML, RTF, XML or xlsx output by the file's
// extension (txt, csv, html/htm, rtf, xml, xlsx). Throws UserError.
void WriteReportTable(const RenderedReport& report, const QString& path);

// Rows of text cells as a right-to-left .xlsx workbook of one sheet, every
// cell a string; written beside the target and renamed over it, the owner's
// alone. Throws UserError.
void WriteWorkbookRows(const QList<QStringList>& rows, const QString& path);

} // namespace qelvan::reports
