/*
 * Turns a laid-out report into outputs that need no painter. The text, CSV, RTF and xlsx outputs
 * all go through linesOf, which groups each page's text items by band number and puts each group
 * into reading order. HTML and XML instead walk the page items with their positions.
 * WriteReportTable picks the output by the path's extension. Byte outputs go through
 * PrivateSaveFile, whose commit must succeed, while xlsx is written beside the target and renamed
 * over it.
 */
#include "reports/report_output.h"

#include "core/private_file.h"
#include "core/spreadsheet_cell.h"
#include "core/user_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>

namespace qelvan::reports {

namespace {

// Both texts are converted to std::string for the UserError that every failure in this file
// throws.
UserError fail(const QString& message, const QString& detail = {})
{
    return UserError(message.toStdString(), detail.toStdString());
}

// The texts of each printed band, page by page, right to left.
QList<QList<QStringList>> linesOf(const RenderedReport& report)
{
    QList<QList<QStringList>> pages;
    for (const RenderedPage& page : report.pages) {
        // std::map keeps the bands in ascending line number, which is print order. Only Text items
        // are collected, so pictures, lines and shapes never reach the outputs built on linesOf.
        std::map<int, QList<const PageItem*>> bands;
        for (const PageItem& item : page.items)
            if (item.kind == TemplateObject::Kind::Text)
                bands[item.line] << &item;
        QList<QStringList> lines;
        for (auto& [line, items] : bands) {
            // Two items count as one visual row when their tops differ by at most half the first
            // item's height plus half a pixel, and within a row the larger right edge comes first.
            // Example: a at top 10, height 20, and b at top 18 differ by 8, under 10.5, so the one
            // further right leads. With b at top 40 the difference is 30, so a, being higher,
            // leads. stable_sort keeps page order for ties.
            std::stable_sort(items.begin(), items.end(), [](const PageItem* a, const PageItem* b) {
                if (std::abs(a->rect.top() - b->rect.top()) > a->rect.height() / 2 + 0.5)
                    return a->rect.top() < b->rect.top();
                return a->rect.right() > b->rect.right();
            });
            QStringList texts;
            for (const PageItem* item : items)
                texts << QString(item->text).replace('\n', ' ');
            lines << texts;
        }
        pages << lines;
    }
    return pages;
}

QString escapeHtml(const QString& text)
{
    // Markup characters are escaped first and newlines replaced after, so the inserted <br> tags
    // are not escaped themselves.
    return text.toHtmlEscaped().replace('\n', "<br>");
}

QString rgb(unsigned c)
{
    // Takes the low 24 bits as six lowercase hex digits, zero-padded: 0xFF0000 gives #ff0000 and
    // 0x80 gives #000080.
    return QString("#%1").arg(c & 0xFFFFFF, 6, 16, QChar('0'));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // Failing to open, a short write, or a failed commit each throws with the save file's error
    // text.
    PrivateSaveFile file(path);
    if (!file.open())
        throw fail("فايل ساخته نشد: " + path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw fail("فايل نوشته نشد: " + path, file.errorString());
}

void writeText(const QString& path, const QString& text, bool bom)
{
    QByteArray bytes = text.toUtf8();
    // The UTF-8 byte order mark is added only when asked for, which WriteReportTable does for CSV
    // alone.
    if (bom)
        bytes.prepend("\xEF\xBB\xBF");
    writeBytes(path, bytes);
}

// Text in RTF: ASCII as it is (its control characters escaped), every other
// character as \uN with "?" for readers without Unicode.
QByteArray rtfText(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Backslash and braces are RTF syntax, so each gets a leading backslash.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(static_cast<short>(u)) + '?';
        }
    }
    return out;
}

void writeXlsx(const RenderedReport& report, const QString& path)
{
    // All pages are joined into one list of rows, so the sheet has no break or page marker between
    // them.
    QList<QStringList> rows;
    for (const QList<QStringList>& page : linesOf(report))
        rows += page;
    WriteWorkbookRows(rows, path);
}

} // namespace

void WriteWorkbookRows(const QList<QStringList>& rows, const QString& path)
{
    // The library writes a file by name: into a file of the owner alone made
    // beside the target (the library keeps its mode), then renamed over it.
    const QString part = TemporaryNameBeside(path);
    {
        QFile reserve(part);
        if (!CreateOwnerOnly(reserve))
            throw fail("فايل ساخته نشد: " + path, reserve.errorString());
    }
    const PendingFileNote note(part);
    // On every exit, thrown or not, the temporary file is removed until the rename succeeds and
    // placed is set.
    struct Unfinished {
        const QString& path;
        bool placed = false;
        ~Unfinished()
        {
            if (!placed)
                QFile::remove(path);
        }
    } unfinished{part};
    // encodeName gives the path in the local file-name encoding the C library expects. A null book
    // throws, and unfinished then removes the reserved file.
    lxw_workbook* book = workbook_new(QFile::encodeName(part).constData());
    if (!book)
        throw fail("فايل ساخته نشد: " + path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_right_to_left(sheet);
    lxw_row_t row = 0;
    for (const QStringList& line : rows) {
        lxw_col_t column = 0;
        for (const QString& text : line) {
            // Blank cells are not written but still advance the column, so the remaining cells
            // keep their positions in the row.
            const QString value = text.trimmed();
            if (!value.isEmpty())
                worksheet_write_string(sheet, row, column, value.toUtf8().constData(), nullptr);
            ++column;
        }
        ++row;
    }
    // Closing writes out the whole workbook. Its error code becomes the message detail through
    // lxw_strerror.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR)
        throw fail("فايل نوشته نشد: " + path, lxw_strerror(closed));
    QString error;
    if (!RenameOver(part, path, &error))
        throw fail("فايل نوشته نشد: " + path, error);
    // This is set only after the rename, so the destructor leaves the placed file alone.
    unfinished.placed = true;
}

QString ReportText(const RenderedReport& report)
{
    QString out;
    const QList<QList<QStringList>> pages = linesOf(report);
    for (int p = 0; p < pages.size(); ++p) {
        // Each page opens with a marker such as -- 2/5 --. The cells of a band are joined with " |
        // ", one band per line.
        out += QString("-- %1/%2 --\n").arg(p + 1).arg(pages.size());
        for (const QStringList& line : pages[p])
            out += line.join(" | ") + "\n";
    }
    return out;
}

QString ReportCsv(const RenderedReport& report)
{
    QString out;
    for (const QList<QStringList>& page : linesOf(report))
        for (const QStringList& line : page) {
            QStringList cells;
            for (const QString& text : line) {
                QString cell = SpreadsheetCell(text.trimmed());
                // A cell holding the separator, a quote or a line break is wrapped in quotes, with
                // its own quotes doubled: a;b"c becomes "a;b""c". Each row ends with CRLF.
                if (cell.contains(';') || cell.contains('"') || cell.contains('\n') || cell.contains('\r')) {
                    cell.replace('"', "\"\"");
                    cell = '"' + cell + '"';
                }
                cells << cell;
            }
            out += cells.join(';') + "\r\n";
        }
    return out;
}

QString ReportHtml(const RenderedReport& report)
{
    // The page class makes each page a positioned, clipped box. The o class places each object
    // absolutely inside it, clipped to its rectangle.
    QString out = "<!DOCTYPE html>\n<html dir=\"rtl\"><head><meta charset=\"utf-8\"><title>"
        + report.name.toHtmlEscaped()
        + "</title><style>.page{position:relative;margin:8px auto;background:#fff;box-shadow:0 0 4px "
          "#888;overflow:hidden}.o{position:absolute;overflow:hidden;box-sizing:border-box}</style></head>"
          "<body style=\"background:#ddd\">\n";
    for (const RenderedPage& page : report.pages) {
        // Page sizes are rounded to whole pixels, while item geometry keeps one decimal.
        out += QString("<div class=\"page\" style=\"width:%1px;height:%2px\">\n")
                   .arg(std::lround(page.width))
                   .arg(std::lround(page.height));
        for (const PageItem& item : page.items) {
            QString style = QString("left:%1px;top:%2px;width:%3px;height:%4px;")
                                .arg(item.rect.left(), 0, 'f', 1)
                                .arg(item.rect.top(), 0, 'f', 1)
                                .arg(item.rect.width(), 0, 'f', 1)
                                .arg(item.rect.height(), 0, 'f', 1);
            // A line draws as a single border: along the top when it is wider than tall, otherwise
            // along the left.
            if (item.kind == TemplateObject::Kind::Line) {
                const bool horizontal = item.rect.height() < item.rect.width();
                style += QString("border-%1:%2px solid %3;")
                             .arg(horizontal ? "top" : "left")
                             .arg(item.frameWidth)
                             .arg(rgb(item.frameColor));
                out += "<div class=\"o\" style=\"" + style + "\"></div>\n";
                continue;
            }
            if (item.fill)
                style += "background:" + rgb(*item.fill) + ";";
            const char* sides[] = {"left", "right", "top", "bottom"};
            // Frame bits 0 to 3 choose left, right, top and bottom, so frame 5 draws the left and
            // top borders. A shape takes all four sides whatever its bits.
            for (int bit = 0; bit < 4; ++bit)
                if (item.frame & (1 << bit) || item.kind == TemplateObject::Kind::Shape)
                    style += QString("border-%1:%2px solid %3;")
                                 .arg(sides[bit])
                                 .arg(item.frameWidth)
                                 .arg(rgb(item.frameColor));
            if (item.kind == TemplateObject::Kind::Picture) {
                // A picture without bytes prints nothing. The data URI carries the bytes as base64
                // and names no specific image type.
                if (!item.picture.isEmpty())
                    out += "<img class=\"o\" style=\"" + style
                        + "object-fit:contain\" src=\"data:image;base64,"
                        + QString::fromLatin1(item.picture.toBase64()) + "\">\n";
                continue;
            }
            // Kinds other than Text, shapes among them, emit nothing past this point.
            if (item.kind != TemplateObject::Kind::Text)
                continue;
            const char* align = item.hAlign == HAlign::Right ? "right"
                : item.hAlign == HAlign::Center              ? "center"
                : item.hAlign == HAlign::Block               ? "justify"
                                                             : "left";
            style += QString("font-family:'%1';font-size:%2px;color:%3;text-align:%4;white-space:%5;")
                         .arg(item.font.family.toHtmlEscaped())
                         .arg(item.font.pixelHeight)
                         .arg(rgb(item.font.color))
                         .arg(align)
                         .arg(item.wordWrap ? "pre-wrap" : "pre");
            // Font style bit 0 is bold and bit 1 is italic.
            if (item.font.style & 1)
                style += "font-weight:bold;";
            if (item.font.style & 2)
                style += "font-style:italic;";
            // Any vertical alignment other than top turns the box into a flex column. The text is
            // then wrapped in an inner div, which the column places at the centre or the end.
            if (item.vAlign != VAlign::Top)
                style += QString("display:flex;flex-direction:column;justify-content:%1;")
                             .arg(item.vAlign == VAlign::Center ? "center" : "flex-end");
            // dir is rtl when the item asks for right-to-left reading; otherwise the browser
            // decides from the text.
            out += "<div class=\"o\" dir=\"" + QString(item.rtl ? "rtl" : "auto") + "\" style=\"" + style
                + "\">" + (item.vAlign != VAlign::Top ? "<div>" : "") + escapeHtml(item.text)
                + (item.vAlign != VAlign::Top ? "</div>" : "") + "</div>\n";
        }
        out += "</div>\n";
    }
    return out + "</body></html>\n";
}

QByteArray ReportRtf(const RenderedReport& report)
{
    // Cell right edges split this width evenly: three cells end at 3333, 6666 and 10000 twips.
    constexpr int kTableWidth = 10000; // twips
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1256\\deff0{\\fonttbl{\\f0\\fnil\\fcharset178 Tahoma;}}"
                     "\\viewkind4\\uc1\\rtldoc\\f0\\fs18\n";
    const QList<QList<QStringList>> pages = linesOf(report);
    for (int p = 0; p < pages.size(); ++p) {
        // Every page after the first is preceded by a page break.
        if (p > 0)
            out += "\\pard\\page\n";
        for (const QStringList& line : pages[p]) {
            // A band with no text items makes no row.
            if (line.isEmpty())
                continue;
            out += "\\trowd\\trgaph60\\rtlrow";
            const int n = static_cast<int>(line.size());
            for (int i = 1; i <= n; ++i)
                out += "\\clbrdrt\\brdrs\\brdrw5\\clbrdrb\\brdrs\\brdrw5\\clbrdrl\\brdrs\\brdrw5"
                       "\\clbrdrr\\brdrs\\brdrw5\\cellx"
                    + QByteArray::number(kTableWidth * i / n);
            out += '\n';
            for (const QString& text : line)
                out += "\\pard\\intbl\\rtlpar\\qr\\rtlch " + rtfText(text.trimmed()) + "\\cell\n";
            out += "\\row\n";
        }
    }
    return out + "}\n";
}

QByteArray ReportXml(const RenderedReport& report)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("report");
    xml.writeAttribute("name", report.name);
    xml.writeAttribute("pages", QString::number(report.pages.size()));
    const auto number = [](double v) { return QString::number(v, 'f', 1); };
    for (int p = 0; p < report.pages.size(); ++p) {
        const RenderedPage& page = report.pages[p];
        xml.writeStartElement("page");
        xml.writeAttribute("number", QString::number(p + 1));
        xml.writeAttribute("width", number(page.width));
        xml.writeAttribute("height", number(page.height));
        // band is the line of the open band element, and -1 means none is open. A new element
        // starts at each change of line, so items of one band share an element only when they lie
        // next to each other in the page's list.
        int band = -1;
        for (const PageItem& item : page.items) {
            if (item.kind != TemplateObject::Kind::Text)
                continue;
            if (item.line != band) {
                if (band >= 0)
                    xml.writeEndElement();
                band = item.line;
                xml.writeStartElement("band");
            }
            xml.writeStartElement("text");
            xml.writeAttribute("left", number(item.rect.left()));
            xml.writeAttribute("top", number(item.rect.top()));
            xml.writeAttribute("width", number(item.rect.width()));
            xml.writeAttribute("height", number(item.rect.height()));
            xml.writeCharacters(item.text);
            xml.writeEndElement();
        }
        // Closes the page's last band, provided any text item opened one.
        if (band >= 0)
            xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

void WriteReportTable(const RenderedReport& report, const QString& path)
{
    // The extension is compared in lower case, so REPORT.HTM gives HTML. An unknown extension
    // throws before any file is touched.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == "txt")
        writeText(path, ReportText(report), false);
    else if (ext == "csv")
        writeText(path, ReportCsv(report), true);
    else if (ext == "html" || ext == "htm")
        writeText(path, ReportHtml(report), false);
    else if (ext == "rtf")
        writeBytes(path, ReportRtf(report));
    else if (ext == "xml")
        writeBytes(path, ReportXml(report));
    else if (ext == "xlsx")
        writeXlsx(report, path);
    else
        throw fail("نوع فايل خروجي شناخته نشد: " + path);
}

} // namespace qelvan::reports
