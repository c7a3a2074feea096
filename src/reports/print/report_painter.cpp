#include "reports/print/report_painter.h"

#include "core/private_file.h"
#include "core/user_error.h"
#include "reports/report_output.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QStaticText>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <memory>
#include <vector>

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

QFont makeFont(const TemplateFont& f)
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

QString fontKey(const TemplateFont& f)
{
    return f.family + QChar(0x1F) + QString::number(f.pixelHeight) + QChar(0x1F) + QString::number(f.style);
}

// Fonts made once: a page names a handful.
const QFont& fontOf(const TemplateFont& f)
{
    thread_local QHash<QString, QFont> fonts;
    const QString key = fontKey(f);
    auto it = fonts.constFind(key);
    if (it == fonts.cend()) {
        if (fonts.size() > 1000)
            fonts.clear();
        it = fonts.insert(key, makeFont(f));
    }
    return *it;
}

QString layoutKey(const PageItem& item, double width)
{
    return item.text + QChar(0x1F) + fontKey(item.font) + QChar(0x1F) + QString::number(width, 'f', 1)
        + QChar(0x1F) + QString::number(static_cast<int>(item.hAlign)) + (item.wordWrap ? "w" : "n")
        + (item.rtl ? "r" : "l");
}

QTextOption optionOf(const PageItem& item)
{
    Qt::Alignment align = Qt::AlignAbsolute | Qt::AlignTop;
    align |= item.hAlign == HAlign::Right ? Qt::AlignRight
        : item.hAlign == HAlign::Center   ? Qt::AlignHCenter
        : item.hAlign == HAlign::Block    ? Qt::AlignJustify
                                          : Qt::AlignLeft;
    QTextOption option(align);
    option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    option.setTextDirection(item.rtl || item.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    return option;
}

// Texts laid out once: the same figures and captions fill many pages.
const QStaticText& laidOut(const PageItem& item, double width)
{
    thread_local QHash<QString, QStaticText> cache;
    const QString key = layoutKey(item, width);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    if (cache.size() > 50000)
        cache.clear();
    QStaticText text(item.text);
    text.setTextFormat(Qt::PlainText);
    text.setTextOption(optionOf(item));
    text.setTextWidth(width);
    text.prepare(QTransform(), fontOf(item.font));
    return *cache.insert(key, text);
}

// A text shaped and broken into lines once, for the engines that draw text
// items one by one (PDF, the printer): QPainter::drawStaticText lays the
// text out again on every call there. The lines are placed as it places
// them, so the page is the same.
struct ShapedText {
    QTextLayout layout;
    QSizeF size;
    QRectF ink; // the glyphs' outlines' bounds, from the layout's origin
};

const ShapedText& shaped(const PageItem& item, double width, const QFont& font, int dpi)
{
    thread_local QHash<QString, std::shared_ptr<const ShapedText>> cache;
    const QString key = layoutKey(item, width) + QChar(0x1F) + QString::number(dpi);
    auto it = cache.constFind(key);
    if (it != cache.cend())
        return **it;
    // Shaped lines weigh more than a static text: fewer are kept.
    if (cache.size() > 20000)
        cache.clear();
    auto text = std::make_shared<ShapedText>();
    QTextLayout& layout = text->layout;
    layout.setText(item.text);
    layout.setFont(font);
    layout.setTextOption(optionOf(item));
    layout.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (width >= 0.0)
            line.setLineWidth(width);
        height += leading;
        line.setPosition(QPointF(0.0, height));
        height += line.height();
    }
    layout.endLayout();
    text->size = layout.boundingRect().size();
    // A run's own bounds are its line's box; the outlines are each glyph's.
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> at = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i)
            text->ink |= font.boundingRect(glyphs[i]).translated(at[i]);
    }
    return **cache.insert(key, std::move(text));
}

// Frame sides waiting to be drawn in one path, on engines that write every
// drawing call out (PDF, the printer): a table's cells share their edges, and
// a row of cells draws its top edge once as one line instead of once a cell.
// Only sides of one pen wait, and they are drawn before anything they could
// overlap in another colour (a fill, a picture, a text of another colour), so
// the page looks as it would with every side drawn in its place.
class PendingSides {
public:
    bool holds(const QPen& pen) const { return !lines_.empty() && pen_ == pen; }
    bool empty() const { return lines_.empty(); }
    QColor colour() const { return pen_.color(); }

    void add(QPainter& painter, const QPen& pen, const QLineF* sides, int n)
    {
        if (!lines_.empty() && pen_ != pen)
            flush(painter);
        pen_ = pen;
        lines_.insert(lines_.end(), sides, sides + n);
    }

    void flush(QPainter& painter)
    {
        if (lines_.empty())
            return;
        painter.setPen(pen_);
        const std::vector<QLineF> joined = joinedLines();
        painter.drawLines(joined.data(), static_cast<int>(joined.size()));
        lines_.clear();
    }

private:
    // Horizontal sides on one height, and vertical ones on one x, that touch
    // or overlap become one line; square caps make the union the same ink.
    std::vector<QLineF> joinedLines() const
    {
        struct Span {
            double at, from, to;
        };
        std::vector<Span> across, down;
        std::vector<QLineF> out;
        for (const QLineF& l : lines_) {
            if (l.y1() == l.y2() && l.x1() != l.x2())
                across.push_back({l.y1(), std::min(l.x1(), l.x2()), std::max(l.x1(), l.x2())});
            else if (l.x1() == l.x2() && l.y1() != l.y2())
                down.push_back({l.x1(), std::min(l.y1(), l.y2()), std::max(l.y1(), l.y2())});
            else
                out.push_back(l);
        }
        const auto join = [&out](std::vector<Span>& spans, bool horizontal) {
            std::sort(spans.begin(), spans.end(),
                [](const Span& a, const Span& b) { return a.at != b.at ? a.at < b.at : a.from < b.from; });
            for (size_t i = 0; i < spans.size();) {
                Span run = spans[i++];
                while (i < spans.size() && spans[i].at == run.at && spans[i].from <= run.to)
                    run.to = std::max(run.to, spans[i++].to);
                out.push_back(horizontal ? QLineF(run.from, run.at, run.to, run.at)
                                         : QLineF(run.at, run.from, run.at, run.to));
            }
        };
        join(across, true);
        join(down, false);
        return out;
    }

    QPen pen_;
    std::vector<QLineF> lines_;
};

// What the painter was last given, so that it is not given again.
struct PainterState {
    const TemplateFont* font = nullptr; // of an item of the page being painted
    PendingSides* sides = nullptr; // on engines that write each call out
};

// Draws the item's sides now, or keeps them for the page's joined lines.
void drawSides(QPainter& painter, PainterState& current, const QPen& pen, const QLineF* sides, int n)
{
    if (current.sides) {
        current.sides->add(painter, pen, sides, n);
        return;
    }
    painter.setPen(pen);
    painter.drawLines(sides, n);
}

void paintItem(QPainter& painter, const PageItem& item, PainterState& current)
{
    const QRectF r = item.rect;
    if (item.kind == TemplateObject::Kind::Line) {
        const QLineF line = item.diagonal ? QLineF(r.topLeft(), r.bottomRight())
            : r.width() >= r.height()     ? QLineF(r.topLeft(), r.topRight())
                                          : QLineF(r.topLeft(), r.bottomLeft());
        drawSides(painter, current, QPen(colourOf(item.frameColor), item.frameWidth), &line, 1);
        return;
    }
    const bool covers = item.fill || (item.kind == TemplateObject::Kind::Picture && !item.picture.isEmpty());
    if (covers && current.sides)
        current.sides->flush(painter);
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
        if (!current.font || current.font->family != item.font.family
            || current.font->pixelHeight != item.font.pixelHeight || current.font->style != item.font.style) {
            painter.setFont(fontOf(item.font));
            current.font = &item.font;
        }
        const QColor ink = colourOf(item.font.color);
        if (current.sides && !current.sides->empty() && current.sides->colour() != ink)
            current.sides->flush(painter);
        painter.setPen(ink);
        const bool itemByItem = !painter.paintEngine()->isExtended();
        const QStaticText* text = nullptr;
        const ShapedText* lines = nullptr;
        if (itemByItem)
            lines = &shaped(item, box.width(), painter.font(), painter.device()->logicalDpiY());
        else
            text = &laidOut(item, box.width());
        const QSizeF size = itemByItem ? lines->size : text->size();
        double y = box.top();
        if (item.vAlign == VAlign::Center)
            y += (box.height() - size.height()) / 2;
        else if (item.vAlign == VAlign::Bottom)
            y += box.height() - size.height();
        const QRectF clip = r.adjusted(-1, -1, 1, 1);
        bool fits = size.height() <= r.height() + 0.5 && size.width() <= r.width() + 0.5;
        // A line taller than its cell whose letters stay inside needs no
        // clip, and a PDF writes each clip out with the whole drawing state.
        if (!fits && itemByItem && !(item.font.style & (4 | 8)) && !lines->ink.isEmpty())
            fits = clip.contains(lines->ink.translated(box.left(), y));
        if (!fits) {
            painter.save();
            painter.setClipRect(clip);
        }
        if (itemByItem)
            lines->layout.draw(&painter, QPointF(box.left(), y));
        else
            painter.drawStaticText(QPointF(box.left(), y), *text);
        if (!fits)
            painter.restore();
    }
    const bool shape = item.kind == TemplateObject::Kind::Shape;
    if (item.frame || shape) {
        QLineF sides[4];
        int n = 0;
        if (shape || item.frame & 1)
            sides[n++] = QLineF(r.topLeft(), r.bottomLeft());
        if (shape || item.frame & 2)
            sides[n++] = QLineF(r.topRight(), r.bottomRight());
        if (shape || item.frame & 4)
            sides[n++] = QLineF(r.topLeft(), r.topRight());
        if (shape || item.frame & 8)
            sides[n++] = QLineF(r.bottomLeft(), r.bottomRight());
        drawSides(painter, current, QPen(colourOf(item.frameColor), item.frameWidth), sides, n);
    }
}

} // namespace

void PaintPage(QPainter& painter, const RenderedPage& page)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    PainterState current;
    PendingSides sides;
    if (!painter.paintEngine()->isExtended())
        current.sides = &sides;
    for (const PageItem& item : page.items)
        paintItem(painter, item, current);
    sides.flush(painter);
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
