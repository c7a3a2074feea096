#include "reports/page_sheets.h"

#include <algorithm>

namespace qelvan::reports {

namespace {

constexpr double kA4Short = 210; // mm
constexpr double kA4Long = 297;
constexpr double kPieceHeight = 170; // mm, the page a piece is laid out on
constexpr double kCutMark = 6; // mm from each edge
constexpr unsigned kCutMarkColour = 0x808080;

PageItem cutLine(double x1, double y1, double x2, double y2)
{
    PageItem line;
    line.kind = TemplateObject::Kind::Line;
    line.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    line.frameColor = kCutMarkColour;
    line.frameWidth = 0.5;
    return line;
}

} // namespace

bool IsFormsPerSheet(int perSheet)
{
    return perSheet == 1 || perSheet == 2 || perSheet == 4;
}

ReportTemplate FitToSheetPiece(ReportTemplate report, int perSheet)
{
    if (perSheet <= 1)
        return report;
    for (TemplatePage& page : report.pages) {
        // A page somewhat taller than the A5 piece, so that a slip of a dozen
        // items fits one piece; ImposeOnSheets scales it down to the piece.
        page.landscape = false;
        page.paperWidth = kA4Short;
        page.paperHeight = kPieceHeight;
    }
    return report;
}

RenderedReport ImposeOnSheets(const RenderedReport& report, int perSheet)
{
    if (perSheet <= 1)
        return report;
    const bool four = perSheet >= 4;
    const double width = (four ? kA4Long : kA4Short) * kPixelsPerMm;
    const double height = (four ? kA4Short : kA4Long) * kPixelsPerMm;
    const int columns = four ? 2 : 1;
    const int rows = 2;
    const double pieceWidth = width / columns;
    const double pieceHeight = height / rows;
    const int count = columns * rows;

    RenderedReport out;
    out.name = report.name;
    out.warnings = report.warnings;
    for (int first = 0; first < report.pages.size(); first += count) {
        RenderedPage sheet;
        sheet.width = width;
        sheet.height = height;
        for (int k = 0; k < count && first + k < report.pages.size(); ++k) {
            const RenderedPage& page = report.pages[first + k];
            // Read from the right: the first piece is the top right one.
            const int column = columns - 1 - k % columns;
            const int row = k / columns;
            const double scale = std::min({1.0, pieceWidth / page.width, pieceHeight / page.height});
            const double left = column * pieceWidth + (pieceWidth - page.width * scale) / 2;
            const double top = row * pieceHeight + (pieceHeight - page.height * scale) / 2;
            for (PageItem item : page.items) {
                item.rect = QRectF(left + item.rect.left() * scale, top + item.rect.top() * scale,
                    item.rect.width() * scale, item.rect.height() * scale);
                item.font.pixelHeight *= scale;
                item.frameWidth *= scale;
                sheet.items.append(std::move(item));
            }
        }
        // Short marks where the cuts meet the sheet's edges, and a cross
        // where they meet each other.
        const double mark = kCutMark * kPixelsPerMm;
        for (int r = 1; r < rows; ++r) {
            const double y = r * pieceHeight;
            sheet.items << cutLine(0, y, mark, y) << cutLine(width - mark, y, width, y);
            for (int c = 1; c < columns; ++c)
                sheet.items << cutLine(c * pieceWidth - mark, y, c * pieceWidth + mark, y);
        }
        for (int c = 1; c < columns; ++c) {
            const double x = c * pieceWidth;
            sheet.items << cutLine(x, 0, x, mark) << cutLine(x, height - mark, x, height);
            for (int r = 1; r < rows; ++r)
                sheet.items << cutLine(x, r * pieceHeight - mark, x, r * pieceHeight + mark);
        }
        out.pages << sheet;
    }
    return out;
}

} // namespace qelvan::reports
