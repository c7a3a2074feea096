/*
 * Reads report templates from XML into a ReportTemplate and writes them back as XML. A Reader,
 * given the whole document, takes the root TfrxReport element, its variables and its
 * TfrxReportPage elements. Within each page it reads the band elements listed in kBands, together
 * with their text, picture, line and shape objects. Every size and count is checked against
 * TemplateLimits, and a breach throws UserError, while what cannot be printed is collected as
 * warnings on the template. Colours go from the file's BGR to RGB on reading and back on writing,
 * and newlines go from CRLF to LF and back.
 */
#include "reports/report_template.h"

#include "core/user_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace qelvan::reports {

namespace {

// Both texts are converted to std::string for the UserError that every failure in this file
// throws.
UserError fail(const QString& message, const QString& detail = {})
{
    return UserError(message.toStdString(), detail.toStdString());
}

struct BandName {
    BandKind kind;
    const char* element;
};

// This one table serves both directions: BandElement and BandKindOf each search it linearly.
constexpr BandName kBands[] = {
    {BandKind::ReportTitle, "TfrxReportTitle"},
    {BandKind::PageHeader, "TfrxPageHeader"},
    {BandKind::ColumnHeader, "TfrxColumnHeader"},
    {BandKind::Header, "TfrxHeader"},
    {BandKind::MasterData, "TfrxMasterData"},
    {BandKind::DetailData, "TfrxDetailData"},
    {BandKind::SubdetailData, "TfrxSubdetailData"},
    {BandKind::GroupHeader, "TfrxGroupHeader"},
    {BandKind::GroupFooter, "TfrxGroupFooter"},
    {BandKind::Footer, "TfrxFooter"},
    {BandKind::ColumnFooter, "TfrxColumnFooter"},
    {BandKind::Child, "TfrxChild"},
    {BandKind::Overlay, "TfrxOverlay"},
    {BandKind::PageFooter, "TfrxPageFooter"},
    {BandKind::ReportSummary, "TfrxReportSummary"},
};

// Attributes that change nothing on paper here.
const QSet<QString>& harmless()
{
    // Built once on first use. Attributes in this set raise no unsupported-attribute warning in
    // readBand or readObject.
    static const QSet<QString> all = {"AllowVectorExport", "Font.Charset", "ParentFont", "GapX", "GapY",
        "ShowHint", "Restrictions", "Width", "Version", "DotMatrixReport", "IniFile",
        "PreviewOptions.Buttons", "PreviewOptions.Zoom", "PrintOptions.Printer", "PrintOptions.PrintOnSheet",
        "ReportOptions.CreateDate", "ReportOptions.LastChange", "ScriptLanguage", "PaperSize", "Frame.Style",
        "CharSpacing", "LineSpacing", "ParagraphGap", "FirstParaIndent", "AutoWidth", "Clipped",
        "SuppressRepeated", "HideZeros", "UseDefaultCharset", "TabStop", "Underlines", "Memo.UTF8W",
        "PropData", "Shape", "DisplayFormat.DecimalSeparator", "HightQuality", "Transparent",
        "TransparentColor", "Frame.ShadowWidth", "Frame.ShadowColor", "StretchMode", "Stretched",
        "PrintIfDetailEmpty", "KeepChild", "AllowSplit", "KeepFooter", "KeepHeader", "KeepTogether",
        "OutlineText", "Fill.Style", "Fill.ForeColor", "Fill.Gradient", "CharSet", "EngineOptions.DoublePass",
        "EngineOptions.MaxMemSize", "Mirror", "MirrorMargins", "LargeDesignHeight", "HGuides", "VGuides",
        "Duplex", "EndlessHeight", "EndlessWidth", "PrintIfEmpty", "ResetPageNumbers", "Vertical",
        "ColumnWidth", "ColumnPositions.Text"};
    return all;
}

double number(const QString& text, double fallback = 0)
{
    bool ok = false;
    // A comma counts as the decimal point, so 12,5 reads as 12.5. Empty or unparsable text gives
    // the fallback.
    const double v = QString(text).replace(',', '.').toDouble(&ok);
    return ok ? v : fallback;
}

bool flag(const QString& text)
{
    // Only True, in any letter case, is true, so a missing attribute reads as false.
    return text.compare("True", Qt::CaseInsensitive) == 0;
}

// A colour of the file (BGR, negatives are system colours); none for clNone.
std::optional<unsigned> colour(const QString& text)
{
    static const QHash<QString, unsigned> named = {{"clBlack", 0x000000}, {"clWhite", 0xFFFFFF},
        {"clSilver", 0xC0C0C0}, {"clGray", 0x808080}, {"clRed", 0xFF0000}, {"clBlue", 0x0000FF},
        {"clNavy", 0x000080}, {"clGreen", 0x008000}, {"clMaroon", 0x800000}, {"clYellow", 0xFFFF00},
        {"clWindowText", 0x000000}, {"clWindow", 0xFFFFFF}, {"clBtnFace", 0xF0F0F0}};
    if (text == "clNone")
        return std::nullopt;
    // Named colours are already RGB and skip the byte swap below.
    if (named.contains(text))
        return named.value(text);
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    // Text that is not an integer, and the value 0x1FFFFFFF, give no colour.
    if (!ok || v == 0x1FFFFFFF)
        return std::nullopt;
    // A negative value chooses a system colour by its low byte, and any low byte other than the
    // two listed gives black.
    if (v < 0) {
        switch (v & 0xFF) {
        case 5: // clWindow
            return 0xFFFFFF;
        case 15: // clBtnFace
            return 0xF0F0F0;
        default:
            return 0x000000;
        }
    }
    // Only the low 24 bits count, and swapping the outer bytes turns BGR into RGB: 0x123456
    // becomes 0x563412, and 255 becomes 0xFF0000.
    const unsigned bgr = static_cast<unsigned>(v) & 0xFFFFFF;
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// Holds the target template and the limits by reference, so both must outlive the Reader. One
// Reader parses one document through a single call of read.
class Reader {
public:
    Reader(ReportTemplate& report, const TemplateLimits& limits, QString source)
        : report_(report)
        , limits_(limits)
        , source_(std::move(source))
    {
    }

    void read(const QByteArray& xml)
    {
        // The size is checked before any parsing starts.
        if (xml.size() > limits_.fileBytes)
            throw refuse(
                QString("حجم آن (%1 بايت) از سقف %2 بايت بيشتر است").arg(xml.size()).arg(limits_.fileBytes));
        xml_.addData(xml);
        // The first start element must be TfrxReport. A malformed or empty document fails here,
        // with the parser's error text as the detail.
        if (!xml_.readNextStartElement() || xml_.name() != QLatin1String("TfrxReport"))
            throw fail("فايل فرم گزارش معتبر نيست: " + source_,
                "the document is not a TfrxReport: " + xml_.errorString());
        const QXmlStreamAttributes a = xml_.attributes();
        // The empty script every designer writes runs nothing.
        const QString script
            = a.value("ScriptText.Text").toString().remove(QRegularExpression("\\s")).toLower();
        if (!script.isEmpty() && script != "beginend.")
            warn("اسکريپت گزارش اجرا نمي شود");
        // Pages and variables may come in any order under the root. Pages are appended in document
        // order.
        while (xml_.readNextStartElement()) {
            const auto name = xml_.name();
            if (name == QLatin1String("TfrxReportPage"))
                readPage();
            else if (name == QLatin1String("Variables"))
                readVariables();
            else
                xml_.skipCurrentElement(); // datasets, data pages, styles: bound by name
        }
        // A parse error makes readNextStartElement return false, so the error shows up here after
        // the loop rather than inside it.
        if (xml_.hasError())
            throw fail("فايل فرم گزارش معتبر نيست: " + source_, xml_.errorString());
    }

private:
    UserError refuse(const QString& reason) const
    {
        return fail(QString(kTemplateRefused).arg(source_, reason));
    }

    // A size or position of the file: a finite number within `ceiling`
    // either way (from zero up, when it may not be negative).
    double measure(
        const QString& text, double fallback, double ceiling, bool signedValue, const QString& what)
    {
        // Missing or unparsable text takes the fallback, which is checked like any read value.
        // With a ceiling of 500, signed values must lie from -500 to 500 and unsigned ones from 0
        // to 500; NaN and infinities are always refused.
        const double v = number(text, fallback);
        if (!std::isfinite(v) || v > ceiling || v < (signedValue ? -ceiling : 0.0))
            throw refuse(QString("مقدار %1 (%2) بيرون از محدوده مجاز است").arg(what, text));
        return v;
    }
    // Band and object positions and sizes are bounded by the paper ceiling converted from
    // millimetres to pixels.
    double pixelCeiling() const { return limits_.paperMm * kPixelsPerMm; }

    // A band printed after itself through its chain of children would print
    // for ever.
    void refuseChildLoops(const TemplatePage& page)
    {
        // Maps each band name to the child it names. When two bands share a name, the later band's
        // child is the one followed.
        QHash<QString, QString> childOf;
        for (const TemplateBand& b : page.bands)
            if (!b.child.isEmpty())
                childOf.insert(b.name, b.child);
        QSet<QString> clear; // chains known to end
        for (const TemplateBand& b : page.bands) {
            QStringList chain;
            QString at = b.name;
            // The walk goes on until the chain ends or reaches a band already proven to end. A
            // child name that matches no band also ends it.
            while (childOf.contains(at) && !clear.contains(at)) {
                // Example: A names B and B names A. From A the chain becomes A, B, and then A
                // again, so the loop reported is A ← B ← A. A band naming itself gives A ← A.
                if (chain.contains(at)) {
                    const QStringList loop = chain.mid(chain.indexOf(at)) << at;
                    throw refuse("زنجيره باندهاي فرزند به خود برمي گردد: " + loop.join(" ← "));
                }
                chain << at;
                at = childOf.value(at);
            }
            // Every band on a finished walk ends, so later walks stop as soon as they meet one,
            // which keeps the check close to linear.
            for (const QString& name : chain)
                clear.insert(name);
        }
    }

    void warn(const QString& text)
    {
        // Each warning text is kept once, however often it comes up.
        if (!report_.warnings.contains(text))
            report_.warnings << text;
    }

    void readVariables()
    {
        while (xml_.readNextStartElement()) {
            const QXmlStreamAttributes a = xml_.attributes();
            // Children without Name are skipped. skipCurrentElement consumes the rest of each
            // child, so the loop reads the next sibling.
            if (a.hasAttribute("Name"))
                report_.variables.append({a.value("Name").toString(), a.value("Value").toString()});
            xml_.skipCurrentElement();
        }
    }

    void readPage()
    {
        // The ceiling is checked before the page is read, so a page beyond it is never parsed.
        if (report_.pages.size() >= limits_.pages)
            throw refuse(QString("بيش از %1 صفحه دارد").arg(limits_.pages));
        TemplatePage page;
        const QXmlStreamAttributes a = xml_.attributes();
        page.name = a.value("Name").toString();
        // Paper sizes and margins are millimetres, each from 0 to paperMm, and absent ones take
        // the defaults given below.
        const auto mm = [&](const char* attribute, double fallback) {
            return measure(
                a.value(attribute).toString(), fallback, limits_.paperMm, false, page.name + "." + attribute);
        };
        page.paperWidth = mm("PaperWidth", 210);
        page.paperHeight = mm("PaperHeight", 297);
        page.leftMargin = mm("LeftMargin", 10);
        page.rightMargin = mm("RightMargin", 10);
        page.topMargin = mm("TopMargin", 10);
        page.bottomMargin = mm("BottomMargin", 10);
        // Only poLandscape counts; any other orientation, or none, gives portrait.
        page.landscape = a.value("Orientation") == QLatin1String("poLandscape");
        // titleBeforeHeader keeps the model's default unless the attribute is present.
        if (a.hasAttribute("TitleBeforeHeader"))
            page.titleBeforeHeader = flag(a.value("TitleBeforeHeader").toString());
        // More than one column only adds a warning; reading of the page continues.
        if (number(a.value("Columns").toString(), 1) > 1)
            warn("چند ستوني بودن صفحه پشتيباني نمي شود: " + page.name);
        while (xml_.readNextStartElement()) {
            const QString element = xml_.name().toString();
            const std::optional<BandKind> kind = BandKindOf(element);
            // Children that are not bands are warned about with their Name and skipped whole.
            if (!kind) {
                warn("موضوع پشتيباني نشده: " + element + " (" + xml_.attributes().value("Name").toString()
                    + ")");
                xml_.skipCurrentElement();
                continue;
            }
            if (page.bands.size() >= limits_.bandsPerPage)
                throw refuse(QString("صفحه %1 بيش از %2 باند دارد").arg(page.name).arg(limits_.bandsPerPage));
            page.bands << readBand(*kind);
        }
        // Loops are checked only after all bands are read, because a child may come after the band
        // that names it.
        refuseChildLoops(page);
        report_.pages << page;
    }

    TemplateBand readBand(BandKind kind)
    {
        TemplateBand band;
        band.kind = kind;
        const QXmlStreamAttributes a = xml_.attributes();
        band.name = a.value("Name").toString();
        // Top may be negative but Height may not, and both are bounded by pixelCeiling.
        band.top = measure(a.value("Top").toString(), 0, pixelCeiling(), true, band.name + ".Top");
        band.height = measure(a.value("Height").toString(), 0, pixelCeiling(), false, band.name + ".Height");
        band.dataSet = a.value("DataSetName").toString();
        // DataSetName wins, and DataSet is read only when it is absent or empty.
        if (band.dataSet.isEmpty())
            band.dataSet = a.value("DataSet").toString();
        // A missing RowCount reads as 0, and a fraction is truncated, so 2.7 gives 2 rows.
        const double rows = number(a.value("RowCount").toString());
        if (!std::isfinite(rows) || rows < 0 || rows > limits_.rowCount)
            throw refuse(QString("تعداد سطرهاي باند %1 (RowCount=%2) از سقف %3 بيشتر است")
                             .arg(band.name, a.value("RowCount").toString())
                             .arg(limits_.rowCount));
        band.rowCount = static_cast<int>(rows);
        band.condition = a.value("Condition").toString();
        band.child = a.value("Child").toString();
        band.startNewPage = flag(a.value("StartNewPage").toString());
        band.reprintOnNewPage = flag(a.value("ReprintOnNewPage").toString());
        // printOnFirstPage keeps the model's default unless the attribute is present.
        if (a.hasAttribute("PrintOnFirstPage"))
            band.printOnFirstPage = flag(a.value("PrintOnFirstPage").toString());
        static const QSet<QString> known
            = {"Name", "Left", "Top", "Height", "DataSet", "DataSetName", "RowCount", "Condition", "Child",
                "StartNewPage", "ReprintOnNewPage", "PrintOnFirstPage", "PrintOnLastPage", "Visible"};
        // Frame, fill and Color attributes of the band are accepted without a warning. A non-empty
        // Filter gets its own warning instead of the generic one.
        for (const QXmlStreamAttribute& attr : a) {
            const QString n = attr.name().toString();
            if (n == "Filter" && !attr.value().isEmpty())
                warn("فيلتر باند اجرا نمي شود: " + band.name);
            else if (!known.contains(n) && !harmless().contains(n) && n != "Filter" && !n.startsWith("Frame.")
                && !n.startsWith("Fill.") && n != "Color")
                warn("ويژگي پشتيباني نشده: " + n + " در " + band.name);
        }
        int objects = 0;
        // Every child element counts toward objectsPerBand, supported or not.
        while (xml_.readNextStartElement()) {
            if (++objects > limits_.objectsPerBand)
                throw refuse(
                    QString("باند %1 بيش از %2 موضوع دارد").arg(band.name).arg(limits_.objectsPerBand));
            const QString element = xml_.name().toString();
            // readObject consumes the whole element on every path, which keeps this loop on the
            // band's direct children.
            std::optional<TemplateObject> object = readObject(element);
            if (object)
                band.objects << *object;
        }
        return band;
    }

    std::optional<TemplateObject> readObject(const QString& element)
    {
        TemplateObject o;
        // TfrxSysMemoView is read the same as a plain text object.
        if (element == "TfrxMemoView" || element == "TfrxSysMemoView")
            o.kind = TemplateObject::Kind::Text;
        else if (element == "TfrxPictureView")
            o.kind = TemplateObject::Kind::Picture;
        else if (element == "TfrxLineView")
            o.kind = TemplateObject::Kind::Line;
        else if (element == "TfrxShapeView")
            o.kind = TemplateObject::Kind::Shape;
        else {
            // Unsupported objects are warned about with their Name, skipped whole and left out of
            // the band.
            warn("موضوع پشتيباني نشده: " + element + " (" + xml_.attributes().value("Name").toString() + ")");
            xml_.skipCurrentElement();
            return std::nullopt;
        }
        const QXmlStreamAttributes a = xml_.attributes();
        o.name = a.value("Name").toString();
        const auto px = [&](const char* attribute) {
            return measure(a.value(attribute).toString(), 0, pixelCeiling(), true, o.name + "." + attribute);
        };
        // All four geometry values are signed and bounded by pixelCeiling.
        o.rect = QRectF(px("Left"), px("Top"), px("Width"), px("Height"));
        // CRLF becomes LF here, and WriteTemplate turns it back.
        o.text = a.value("Text").toString().replace("\r\n", "\n");
        o.dataSet = a.value("DataSetName").toString();
        if (o.dataSet.isEmpty())
            o.dataSet = a.value("DataSet").toString();
        o.dataField = a.value("DataField").toString();
        if (a.hasAttribute("Font.Name"))
            o.font.family = a.value("Font.Name").toString();
        // The absolute value is taken, so -16 and 16 both give 16 pixels. -13 is used only when
        // the attribute is present but unparsable, and fontPx bounds the value either way.
        if (a.hasAttribute("Font.Height"))
            o.font.pixelHeight = std::abs(measure(
                a.value("Font.Height").toString(), -13, limits_.fontPx, true, o.name + ".Font.Height"));
        o.font.style = static_cast<int>(number(a.value("Font.Style").toString()));
        // The colour is applied only when the attribute is present and names a colour; otherwise
        // the default font colour stays.
        if (auto c = colour(a.value("Font.Color").toString()); c && a.hasAttribute("Font.Color"))
            o.font.color = *c;
        const auto h = a.value("HAlign");
        // Unknown or missing alignments fall back to left, and below to top.
        o.hAlign = h == QLatin1String("haRight") ? HAlign::Right
            : h == QLatin1String("haCenter")     ? HAlign::Center
            : h == QLatin1String("haBlock")      ? HAlign::Block
                                                 : HAlign::Left;
        const auto v = a.value("VAlign");
        o.vAlign = v == QLatin1String("vaCenter") ? VAlign::Center
            : v == QLatin1String("vaBottom")      ? VAlign::Bottom
                                                  : VAlign::Top;
        // Frame.Typ holds the side bits the outputs test: bit 0 left, 1 right, 2 top, 3 bottom. A
        // missing value gives 0, no sides.
        o.frame = static_cast<int>(number(a.value("Frame.Typ").toString()));
        if (auto c = colour(a.value("Frame.Color").toString()); c && a.hasAttribute("Frame.Color"))
            o.frameColor = *c;
        o.frameWidth = measure(
            a.value("Frame.Width").toString(), 1, limits_.frameWidthPx, false, o.name + ".Frame.Width");
        // Fill.BackColor takes precedence over Color. clNone in either leaves the object without a
        // fill.
        if (a.hasAttribute("Fill.BackColor"))
            o.fill = colour(a.value("Fill.BackColor").toString());
        else if (a.hasAttribute("Color"))
            o.fill = colour(a.value("Color").toString());
        o.highlightCondition = a.value("Highlight.Condition").toString();
        if (a.hasAttribute("Highlight.Color"))
            o.highlightFill = colour(a.value("Highlight.Color").toString());
        if (a.hasAttribute("WordWrap"))
            o.wordWrap = flag(a.value("WordWrap").toString());
        o.rtl = flag(a.value("RTLReading").toString());
        o.formatKind = a.value("DisplayFormat.Kind").toString();
        o.formatStr = a.value("DisplayFormat.FormatStr").toString();
        if (a.hasAttribute("Picture.PropData"))
            o.picture = pictureBytes(a.value("Picture.PropData").toString());
        if (a.hasAttribute("KeepAspectRatio"))
            o.keepAspect = flag(a.value("KeepAspectRatio").toString());
        o.center = flag(a.value("Center").toString());
        o.diagonal = flag(a.value("Diagonal").toString());
        static const QSet<QString> known = {"Name", "Left", "Top", "Height", "Text", "DataSet", "DataSetName",
            "DataField", "Font.Name", "Font.Height", "Font.Style", "Font.Color", "HAlign", "VAlign",
            "Frame.Typ", "Frame.Color", "Frame.Width", "Fill.BackColor", "Color", "WordWrap", "RTLReading",
            "DisplayFormat.Kind", "DisplayFormat.FormatStr", "Picture.PropData", "KeepAspectRatio", "Center",
            "Diagonal", "Visible", "Highlight.Condition", "Highlight.Color"};
        for (const QXmlStreamAttribute& attr : a) {
            const QString n = attr.name().toString();
            if (!known.contains(n) && !harmless().contains(n))
                warn("ويژگي پشتيباني نشده: " + n + " در " + o.name);
        }
        // An object without a Visible attribute is visible. An invisible one still raises its
        // attribute warnings and is consumed, then dropped.
        const bool visible = !a.hasAttribute("Visible") || flag(a.value("Visible").toString());
        // This must run on every path, the invisible one included, so the reader ends up past this
        // object's end tag.
        xml_.skipCurrentElement();
        if (!visible)
            return std::nullopt;
        return o;
    }

    // Picture.PropData: hex of a class name (a length byte and the name),
    // then the picture's bytes; the bytes start where a known format's
    // signature does.
    static QByteArray pictureBytes(const QString& hex)
    {
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        // Each signature is tried in turn, and the first one found within the first 64 bytes,
        // where the length byte and class name lie, gives the start. When several could match, the
        // list order decides, not their position in the data. With none found, the decoded bytes
        // are kept whole.
        for (const QByteArray& signature :
            {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3), QByteArray("BM"), QByteArray("GIF8")}) {
            const qsizetype at = bytes.indexOf(signature);
            if (at >= 0 && at < 64)
                return bytes.mid(at);
        }
        return bytes;
    }

    // References to the caller's template and limits; read fills report_ in place.
    ReportTemplate& report_;
    const TemplateLimits& limits_;
    QString source_; // what messages name: the file, or the template's name
    // The parser state that every read method shares, positioned on the element being read.
    QXmlStreamReader xml_;
};

ReportTemplate readTemplate(
    const QByteArray& xml, const QString& name, const QString& source, const TemplateLimits& limits)
{
    // The name is set before reading. If read throws, the partly filled template is dropped.
    ReportTemplate report;
    report.name = name;
    Reader(report, limits, source).read(xml);
    return report;
}

} // namespace

double TemplatePage::widthPx() const
{
    // Landscape swaps the sides: a 210 by 297 mm page in landscape is 297 mm wide, multiplied by
    // kPixelsPerMm.
    return (landscape ? paperHeight : paperWidth) * kPixelsPerMm;
}
double TemplatePage::heightPx() const
{
    return (landscape ? paperWidth : paperHeight) * kPixelsPerMm;
}

QString BandElement(BandKind kind)
{
    for (const BandName& b : kBands)
        if (b.kind == kind)
            return b.element;
    // A kind missing from kBands gives an empty name.
    return {};
}

std::optional<BandKind> BandKindOf(const QString& element)
{
    for (const BandName& b : kBands)
        if (element == QLatin1String(b.element))
            return b.kind;
    return std::nullopt;
}

ReportTemplate ReadTemplate(const QByteArray& xml, const QString& name, const TemplateLimits& limits)
{
    // For XML given directly, messages name the template itself.
    return readTemplate(xml, name, name, limits);
}

ReportTemplate LoadTemplateFile(const QString& path, const TemplateLimits& limits)
{
    QFile file(path);
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Existence is checked apart from opening, so a missing file gets its own message showing the
    // absolute native path.
    if (!file.exists())
        throw fail("فايل فرم گزارش پيدا نشد: " + shown);
    if (!file.open(QIODevice::ReadOnly))
        throw fail("فايل فرم گزارش خوانده نمي شود: " + path, file.errorString());
    // An oversized file is refused before any of it is read.
    if (file.size() > limits.fileBytes)
        throw fail(QString(kTemplateRefused)
                       .arg(shown,
                           QString("حجم آن (%1 بايت) از سقف %2 بايت بيشتر است")
                               .arg(file.size())
                               .arg(limits.fileBytes)));
    // Reading one byte past the ceiling lets Reader::read refuse a file that grew after the size
    // check, instead of cutting it short. The template is named after the file minus its last
    // suffix, so a.b.fr3 gives a.b.
    return readTemplate(file.read(limits.fileBytes + 1), QFileInfo(path).completeBaseName(), shown, limits);
}

} // namespace qelvan::reports

namespace qelvan::reports {

namespace {

QString num(double v)
{
    // Two decimals, so geometry and margins round-trip to a hundredth.
    return QString::number(v, 'f', 2);
}

// RGB to the file's BGR.
QString bgr(unsigned rgb)
{
    // The inverse of colour's byte swap: 0xFF0000 is written as 255.
    return QString::number(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

} // namespace

QByteArray WriteTemplate(const ReportTemplate& report)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("TfrxReport");
    xml.writeAttribute("Version", "6.9");
    // Variables are written only when there are any, and ahead of the pages; the reader accepts
    // them anywhere under the root.
    if (!report.variables.isEmpty()) {
        xml.writeStartElement("Variables");
        for (const auto& [name, value] : report.variables) {
            xml.writeStartElement("item");
            xml.writeAttribute("Name", name);
            xml.writeAttribute("Value", value);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    for (const TemplatePage& page : report.pages) {
        xml.writeStartElement("TfrxReportPage");
        xml.writeAttribute("Name", page.name);
        xml.writeAttribute("PaperWidth", num(page.paperWidth));
        xml.writeAttribute("PaperHeight", num(page.paperHeight));
        xml.writeAttribute("LeftMargin", num(page.leftMargin));
        xml.writeAttribute("RightMargin", num(page.rightMargin));
        xml.writeAttribute("TopMargin", num(page.topMargin));
        xml.writeAttribute("BottomMargin", num(page.bottomMargin));
        // Orientation is written only for landscape, since the reader treats a missing one as
        // portrait.
        if (page.landscape)
            xml.writeAttribute("Orientation", "poLandscape");
        // TitleBeforeHeader, like PrintOnFirstPage below, is written only when false. When it is
        // absent, the reader keeps the model's default.
        if (!page.titleBeforeHeader)
            xml.writeAttribute("TitleBeforeHeader", "False");
        for (const TemplateBand& band : page.bands) {
            xml.writeStartElement(BandElement(band.kind));
            xml.writeAttribute("Name", band.name);
            xml.writeAttribute("Top", num(band.top));
            xml.writeAttribute("Height", num(band.height));
            if (!band.dataSet.isEmpty())
                xml.writeAttribute("DataSetName", band.dataSet);
            // A RowCount of 0 is left out, and the reader reads a missing one back as 0.
            if (band.rowCount)
                xml.writeAttribute("RowCount", QString::number(band.rowCount));
            if (!band.condition.isEmpty())
                xml.writeAttribute("Condition", band.condition);
            if (!band.child.isEmpty())
                xml.writeAttribute("Child", band.child);
            if (band.startNewPage)
                xml.writeAttribute("StartNewPage", "True");
            if (band.reprintOnNewPage)
                xml.writeAttribute("ReprintOnNewPage", "True");
            if (!band.printOnFirstPage)
                xml.writeAttribute("PrintOnFirstPage", "False");
            for (const TemplateObject& o : band.objects) {
                const char* element = o.kind == TemplateObject::Kind::Picture ? "TfrxPictureView"
                    : o.kind == TemplateObject::Kind::Line                    ? "TfrxLineView"
                    : o.kind == TemplateObject::Kind::Shape                   ? "TfrxShapeView"
                                                                              : "TfrxMemoView";
                xml.writeStartElement(element);
                xml.writeAttribute("Name", o.name);
                xml.writeAttribute("Left", num(o.rect.left()));
                xml.writeAttribute("Top", num(o.rect.top()));
                xml.writeAttribute("Width", num(o.rect.width()));
                xml.writeAttribute("Height", num(o.rect.height()));
                if (!o.dataSet.isEmpty())
                    xml.writeAttribute("DataSetName", o.dataSet);
                if (!o.dataField.isEmpty())
                    xml.writeAttribute("DataField", o.dataField);
                xml.writeAttribute("Font.Name", o.font.family);
                // Written negative and rounded, so 16.4 px becomes -16; the reader takes the
                // absolute value.
                xml.writeAttribute("Font.Height", QString::number(-std::lround(o.font.pixelHeight)));
                xml.writeAttribute("Font.Style", QString::number(o.font.style));
                xml.writeAttribute("Font.Color", bgr(o.font.color));
                // Both arrays are indexed by the enumerators' underlying values.
                const char* h[] = {"haLeft", "haRight", "haCenter", "haBlock"};
                const char* v[] = {"vaTop", "vaCenter", "vaBottom"};
                xml.writeAttribute("HAlign", h[static_cast<int>(o.hAlign)]);
                xml.writeAttribute("VAlign", v[static_cast<int>(o.vAlign)]);
                // With no frame bits nothing is written, and the reader reads that back as 0.
                if (o.frame)
                    xml.writeAttribute("Frame.Typ", QString::number(o.frame));
                xml.writeAttribute("Frame.Color", bgr(o.frameColor));
                xml.writeAttribute("Frame.Width", num(o.frameWidth));
                // An unset fill writes no attribute, so the object reads back with no fill.
                if (o.fill)
                    xml.writeAttribute("Fill.BackColor", bgr(*o.fill));
                // The highlight colour is written only together with a condition.
                if (!o.highlightCondition.isEmpty()) {
                    xml.writeAttribute("Highlight.Condition", o.highlightCondition);
                    if (o.highlightFill)
                        xml.writeAttribute("Highlight.Color", bgr(*o.highlightFill));
                }
                xml.writeAttribute("WordWrap", o.wordWrap ? "True" : "False");
                xml.writeAttribute("RTLReading", o.rtl ? "True" : "False");
                if (!o.formatKind.isEmpty()) {
                    xml.writeAttribute("DisplayFormat.Kind", o.formatKind);
                    xml.writeAttribute("DisplayFormat.FormatStr", o.formatStr);
                }
                // The stored bytes already start at their signature, so on reading, pictureBytes
                // finds it at offset 0 and keeps them whole.
                if (o.kind == TemplateObject::Kind::Picture) {
                    xml.writeAttribute("KeepAspectRatio", o.keepAspect ? "True" : "False");
                    if (!o.picture.isEmpty())
                        xml.writeAttribute("Picture.PropData", QString::fromLatin1(o.picture.toHex()));
                }
                if (o.diagonal)
                    xml.writeAttribute("Diagonal", "True");
                // Only text objects carry Text, with LF turned back into CRLF.
                if (o.kind == TemplateObject::Kind::Text)
                    xml.writeAttribute("Text", QString(o.text).replace("\n", "\r\n"));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace qelvan::reports
