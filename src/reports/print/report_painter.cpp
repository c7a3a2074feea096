#include "reports/print/report_painter.h"

#include "core/private_file.h"
#include "core/user_error.h"
#include "reports/report_output.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStaticText>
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

// Texts laid out once: the same figures and captions fill many pages.
const QStaticText& laidOut(const PageItem& item, double width)
{
    thread_local QHash<QString, QStaticText> cache;
    const QString key = item.text + QChar(0x1F) + item.font.family + QChar(0x1F)
        + QString::number(item.font.pixelHeight) + QChar(0x1F) + QString::number(item.font.style)
        + QChar(0x1F) + QString::number(width, 'f', 1) + QChar(0x1F)
        + QString::number(static_cast<int>(item.hAlign)) + (item.wordWrap ? "w" : "n")
        + (item.rtl ? "r" : "l");
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    if (cache.size() > 50000)
        cache.clear();
    Qt::Alignment align = Qt::AlignAbsolute | Qt::AlignTop;
    align |= item.hAlign == HAlign::Right ? Qt::AlignRight
        : item.hAlign == HAlign::Center   ? Qt::AlignHCenter
        : item.hAlign == HAlign::Block    ? Qt::AlignJustify
                                          : Qt::AlignLeft;
    QTextOption option(align);
    option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    option.setTextDirection(item.rtl || item.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    QStaticText text(item.text);
    text.setTextFormat(Qt::PlainText);
    text.setTextOption(option);
    text.setTextWidth(width);
    text.prepare(QTransform(), fontOf(item.font));
    return *cache.insert(key, text);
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
        const QRectF box = r.adjusted(2, 1, -2, -1);
        const QStaticText& text = laidOut(item, box.width());
        painter.setFont(fontOf(item.font));
        painter.setPen(colourOf(item.font.color));
        const QSizeF size = text.size();
        double y = box.top();
        if (item.vAlign == VAlign::Center)
            y += (box.height() - size.height()) / 2;
        else if (item.vAlign == VAlign::Bottom)
            y += box.height() - size.height();
        const bool fits = size.height() <= r.height() + 0.5 && size.width() <= r.width() + 0.5;
        if (!fits) {
            painter.save();
            painter.setClipRect(r.adjusted(-1, -1, 1, 1));
        }
        painter.drawStaticText(QPointF(box.left(), y), text);
        if (!fits)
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
    PrivateSaveFile file(path);
    if (!file.open())
        throw fail("فايل ساخته نشد: " + path, file.errorString());
    {
        QPdfWriter pdf(file.device());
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
        PrivateSaveFile file(target);
        if (!file.open() || !PageImage(report.pages[i], scale).save(file.device(), "PNG") || !file.commit())
            throw fail("فايل نوشته نشد: " + target, file.errorString());
    }
}

QStringList ExportExtensions()
{
    return {"pdf", "png", "xlsx", "csv", "html", "rtf", "xml", "txt"};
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
        throw fail("نوع فايل خروجي شناخته نشد (pdf، png، xlsx، csv، html، rtf، xml يا txt): " + path);
}

} // namespace qelvan::reports
