#pragma once

// The floor a report to PDF is compared with: the same texts, at the same
// places in the same fonts, drawn into a PDF with QPainter::drawText alone
// (no frames, no lines, no cache of our own), one font change per change of
// font. And the high-water mark of memory of one phase of a benchmark.

#include "db/database.h"
#include "reports/page_sheets.h"
#include "reports/print/report_painter.h"
#include "reports/report_catalogue.h"
#include "reports/report_engine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

#include <cmath>
#include <ctime>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <vector>

namespace qelvan::bench {

struct FloorText {
    QRectF rect;
    int font = 0;
    int flags = 0;
    QString text;
};

struct FloorPage {
    QSizeF millimetres;
    std::vector<FloorText> texts;
};

struct FloorDocument {
    std::vector<QFont> fonts;
    std::vector<FloorPage> pages;
};

// The texts of laid-out pages, nothing else of them.
inline FloorDocument FloorOf(const reports::RenderedReport& report)
{
    FloorDocument doc;
    QHash<QString, int> fonts;
    for (const reports::RenderedPage& page : report.pages) {
        FloorPage out;
        out.millimetres = QSizeF(page.width / reports::kPixelsPerMm, page.height / reports::kPixelsPerMm);
        for (const reports::PageItem& item : page.items) {
            if (item.kind != reports::TemplateObject::Kind::Text || item.text.isEmpty())
                continue;
            const QString key = item.font.family + '/' + QString::number(item.font.pixelHeight) + '/'
                + QString::number(item.font.style);
            auto it = fonts.find(key);
            if (it == fonts.end()) {
                QFont font;
                font.setFamilies({item.font.family, "Vazirmatn", "Noto Sans Arabic", "DejaVu Sans"});
                font.setPixelSize(std::max(1, static_cast<int>(std::lround(item.font.pixelHeight))));
                font.setBold(item.font.style & 1);
                font.setItalic(item.font.style & 2);
                doc.fonts.push_back(font);
                it = fonts.insert(key, static_cast<int>(doc.fonts.size()) - 1);
            }
            int flags = item.wordWrap ? Qt::TextWordWrap : 0;
            flags |= item.hAlign == reports::HAlign::Right ? Qt::AlignRight
                : item.hAlign == reports::HAlign::Center   ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
            flags |= item.vAlign == reports::VAlign::Center ? Qt::AlignVCenter
                : item.vAlign == reports::VAlign::Bottom    ? Qt::AlignBottom
                                                            : Qt::AlignTop;
            out.texts.push_back({item.rect.adjusted(2, 1, -2, -1), *it, flags, item.text});
        }
        doc.pages.push_back(std::move(out));
    }
    return doc;
}

// Draws the texts into a PDF at `path`; the milliseconds it took.
inline qint64 DrawFloor(const FloorDocument& doc, const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(96);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        for (size_t p = 0; p < doc.pages.size(); ++p) {
            const FloorPage& page = doc.pages[p];
            pdf.setPageSize(
                QPageSize(page.millimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            if (p == 0)
                painter.begin(&pdf);
            else
                pdf.newPage();
            int font = -1;
            for (const FloorText& t : page.texts) {
                if (t.font != font) {
                    font = t.font;
                    painter.setFont(doc.fonts[font]);
                }
                painter.drawText(t.rect, t.flags, t.text);
            }
        }
        painter.end();
    }
    return clock.elapsed();
}

// The peak resident memory counted from here on (Linux: the kernel's
// high-water mark reset).
inline void ResetPeakMemory()
{
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The peak resident memory since ResetPeakMemory, MiB.
inline long PeakMemoryMiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    return 0;
}

inline double CpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct PdfRun {
    int perSheet = 1;
    bool pagePerPerson = false;
    QString folder; // where the two PDFs are written
};

// The report written to PDF as `qelvan-cli report` writes it, each step
// timed, then the floor; one line each on `out`.
inline void ReportPdfBesideFloor(db::Database& database, const reports::ReportKind& kind,
    const calc::WorkSelection& selection, const PdfRun& run, QTextStream& out)
{
    const QDir dir(run.folder);
    FloorDocument floor;
    qint64 program = 0;
    {
        ResetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        const double cpu = CpuSeconds();
        const reports::ReportTemplate report
            = reports::FitToSheetPiece(reports::LoadReportTemplate(kind), run.perSheet);
        reports::ReportData data;
        reports::LoadReportData(database, kind, selection, data);
        const qint64 read = clock.elapsed();
        reports::RenderOptions options;
        options.today = reports::TodayText();
        options.now = reports::NowText();
        options.pagePerGroup = run.pagePerPerson;
        reports::RenderedReport rendered
            = reports::ImposeOnSheets(reports::RenderReport(report, data, options), run.perSheet);
        rendered.name = reports::ReportDocumentTitle(kind, selection);
        const qint64 laidOut = clock.elapsed();
        reports::ExportReport(rendered, dir.filePath("bench-report.pdf"));
        program = clock.elapsed();
        out << QString("%1 to PDF: %2 pages; read %3 ms, layout %4 ms, draw %5 ms; wall %6 ms, cpu %7 s, "
                       "peak %8 MiB\n")
                   .arg(QLatin1String(kind.name))
                   .arg(rendered.pages.size())
                   .arg(read)
                   .arg(laidOut - read)
                   .arg(program - laidOut)
                   .arg(program)
                   .arg(CpuSeconds() - cpu, 0, 'f', 1)
                   .arg(PeakMemoryMiB());
        out.flush();
        floor = FloorOf(rendered);
    }
#ifdef __GLIBC__
    // What the run freed goes back to the system: the floor's peak is its own.
    malloc_trim(0);
#endif
    ResetPeakMemory();
    const double cpu = CpuSeconds();
    const qint64 drawn = DrawFloor(floor, dir.filePath("bench-floor.pdf"));
    out << QString("floor, the same texts drawn: wall %1 ms, cpu %2 s, peak %3 MiB; report/floor %4\n")
               .arg(drawn)
               .arg(CpuSeconds() - cpu, 0, 'f', 1)
               .arg(PeakMemoryMiB())
               .arg(drawn > 0 ? static_cast<double>(program) / drawn : 0.0, 0, 'f', 2);
    out.flush();
}

// Both sides of a run find the fonts already read.
inline void WarmFonts()
{
    QImage warm(16, 16, QImage::Format_RGB32);
    QPainter painter(&warm);
    painter.setFont(QFont(QStringList{"Tahoma", "Vazirmatn", "Noto Sans Arabic", "DejaVu Sans"}));
    painter.drawText(QPointF(0, 10), QStringLiteral("گزارش 1403"));
}

} // namespace qelvan::bench
