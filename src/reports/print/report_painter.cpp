#include "reports/print/report_painter.h"

#include "core/user_error.h"
#include "reports/report_output.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextOption>

namespace qelvan::reports {

namespace {

UserError fail(const QString& message, const QString& detail = {})
{
    return UserError(message.toStdString(), detail.toStdString());
}

QColor colourOf(unsigned rgb)
{
    return QColor::fromRgb(rgb & 0xFFFFFF);
}

QFont fontOf(const TemplateFont& f)
{
    QFont font;
    // Templates name Windows fonts; fall back on ones with Persian letters.
    font.setFamilies({f.family, "Vazirmatn", "Noto Sans Arabic", "DejaVu Sans"});
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelHeight))));
    font.setBold(f.style & 1);
    font.setItalic(f.style & 2);
    font.setUnderline(f.style & 4);
    font.setStrikeOut(f.style & 8);
    return font;
}

void paintItem(QPainter& painter, const PageItem& item)
{
    const QRectF r = item.rect;
    if (item.kind == TemplateObject::Kind::Line) {
        painter.setPen(QPen(colourOf(item.frameColor), item.frameWidth));
        if (item.diagonal)
            painter.drawLine(r.topLeft(), r.bottomRight());
        else if (r.width() >= r.height())
            painter.drawLine(r.topLeft(), r.topRight());
        else
            painter.drawLine(r.topLeft(), r.bottomLeft());
        return;
    }
    if (item.fill)
        painter.fillRect(r, colourOf(*item.fill));
    if (item.kind == TemplateObject::Kind::Picture && !item.picture.isEmpty()) {
        const QImage image = QImage::fromData(item.picture);
        if (!image.isNull()) {
            QRectF target = r;
            if (item.keepAspect) {
                const QSizeF size = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.topLeft(), size);
                target.moveCenter(r.center());
            }
            painter.drawImage(target, image);
        }
    }
    if (item.kind == TemplateObject::Kind::Text && !item.text.isEmpty()) {
        painter.setFont(fontOf(item.font));
        painter.setPen(colourOf(item.font.color));
        Qt::Alignment align = Qt::AlignAbsolute;
        align |= item.hAlign == HAlign::Right ? Qt::AlignRight
            : item.hAlign == HAlign::Center   ? Qt::AlignHCenter
            : item.hAlign == HAlign::Block    ? Qt::AlignJustify
                                              : Qt::AlignLeft;
        align |= item.vAlign == VAlign::Center ? Qt::AlignVCenter
            : item.vAlign == VAlign::Bottom    ? Qt::AlignBottom
                                               : Qt::AlignTop;
        QTextOption option(align);
        option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        option.setTextDirection(item.rtl || item.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        painter.save();
        painter.setClipRect(r.adjusted(-1, -1, 1, 1));
        painter.drawText(r.adjusted(2, 1, -2, -1), item.text, option);
        painter.restore();
    }
    const bool shape = item.kind == TemplateObject::Kind::Shape;
    if (item.frame || shape) {
        painter.setPen(QPen(colourOf(item.frameColor), item.frameWidth));
        if (shape || item.frame & 1)
            painter.drawLine(r.topLeft(), r.bottomLeft());
        if (shape || item.frame & 2)
            painter.drawLine(r.topRight(), r.bottomRight());
        if (shape || item.frame & 4)
            painter.drawLine(r.topLeft(), r.topRight());
        if (shape || item.frame & 8)
            painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

} // namespace

void PaintPage(QPainter& painter, const RenderedPage& page)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PageItem& item : page.items)
        paintItem(painter, item);
}

QImage PageImage(const RenderedPage& page, double scale)
{
    QImage image(static_cast<int>(std::ceil(page.width * scale)),
        static_cast<int>(std::ceil(page.height * scale)), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(static_cast<int>(std::lround(96 * scale / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(96 * scale / 0.0254)));
    QPainter painter(&image);
    painter.scale(scale, scale);
    PaintPage(painter, page);
    return image;
}

void WriteReportPdf(const RenderedReport& report, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw fail("فايل ساخته نشد: " + path, file.errorString());
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(96);
        pdf.setTitle(report.name);
        pdf.setCreator("Qelvan");
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        for (int i = 0; i < report.pages.size(); ++i) {
            const RenderedPage& page = report.pages[i];
            const QPageSize size(QSizeF(page.width / kPixelsPerMm, page.height / kPixelsPerMm),
                QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
            pdf.setPageSize(size);
            if (i == 0) {
                if (!painter.begin(&pdf))
                    throw fail("فايل ساخته نشد: " + path);
            } else
                pdf.newPage();
            PaintPage(painter, page);
        }
        if (report.pages.isEmpty() && !painter.begin(&pdf))
            throw fail("فايل ساخته نشد: " + path);
        painter.end();
    }
    if (!file.commit())
        throw fail("فايل نوشته نشد: " + path, file.errorString());
}

void WriteReportPng(const RenderedReport& report, const QString& path, double scale)
{
    const QFileInfo info(path);
    for (int i = 0; i < report.pages.size(); ++i) {
        const QString target
            = i == 0 ? path : info.dir().filePath(info.completeBaseName() + QString("-%1.png").arg(i + 1));
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || !PageImage(report.pages[i], scale).save(&file, "PNG")
            || !file.commit())
            throw fail("فايل نوشته نشد: " + target, file.errorString());
    }
}

QStringList ExportExtensions()
{
    return {"pdf", "png", "xlsx", "csv", "html", "txt"};
}

void ExportReport(const RenderedReport& report, const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == "pdf")
        WriteReportPdf(report, path);
    else if (ext == "png")
        WriteReportPng(report, path);
    else if (ExportExtensions().contains(ext) || ext == "htm")
        WriteReportTable(report, path);
    else
        throw fail("نوع فايل خروجي شناخته نشد (pdf، png، xlsx، csv، html يا txt): " + path);
}

} // namespace qelvan::reports
