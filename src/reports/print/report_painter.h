#pragma once

// Draws laid-out pages with QPainter: the preview, the printer, PDF and PNG
// all go through PaintPage.

#include "reports/report_engine.h"

#include <QImage>
#include <QString>

class QPainter;

namespace qelvan::reports {

// Paints a page in its own pixels (96 dpi); scale the painter for devices
// of other resolutions.
void PaintPage(QPainter& painter, const RenderedPage& page);
// The page as a picture, `scale` times its 96 dpi size.
QImage PageImage(const RenderedPage& page, double scale = 1);

void WriteReportPdf(const RenderedReport& report, const QString& path);
// The first page to `path`, each further page beside it as name-2.png, ….
void WriteReportPng(const RenderedReport& report, const QString& path, double scale = 2);

// The output the file's extension names: pdf, png, xlsx, csv, html, rtf, xml,
// txt.
// Throws UserError.
void ExportReport(const RenderedReport& report, const QString& path);
// The extensions ExportReport writes.
QStringList ExportExtensions();

} // namespace qelvan::reports
