#pragma once

// Report templates: XML in the vocabulary of the common .fr3 report files
// (TfrxReport, TfrxReportPage, bands, memo, picture and line views). What
// the reader does not support is listed in warnings and left out; the rest
// prints. Positions and sizes are pixels at 96 dpi, paper and margins
// millimetres, as in the files.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <optional>

namespace qelvan::reports {

inline constexpr double kPixelsPerMm = 96.0 / 25.4;

struct TemplateFont {
    QString family = "Tahoma";
    double pixelHeight = 13; // from Font.Height (negative pixels in the file)
    int style = 0; // bold 1, italic 2, underline 4, strike-out 8
    unsigned color = 0x000000; // RGB
};

enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Center, Bottom };

struct TemplateObject {
    enum class Kind { Text, Picture, Line, Shape };
    Kind kind = Kind::Text;
    QString name;
    QRectF rect; // relative to its band
    QString text; // with [expressions]
    QString dataSet; // DataSetName
    QString dataField;
    TemplateFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    int frame = 0; // left 1, right 2, top 4, bottom 8
    unsigned frameColor = 0x000000;
    double frameWidth = 1;
    std::optional<unsigned> fill; // RGB
    // Highlight.Condition: when the expression holds for the printed row,
    // Highlight.Color fills the object instead.
    QString highlightCondition;
    std::optional<unsigned> highlightFill;
    bool wordWrap = true;
    bool rtl = false;
    QString formatKind; // fkNumeric, fkDateTime or empty
    QString formatStr;
    QByteArray picture; // embedded picture bytes
    bool keepAspect = true;
    bool center = false;
    bool diagonal = false; // a line drawn corner to corner
};

enum class BandKind {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    Header,
    MasterData,
    DetailData,
    SubdetailData,
    GroupHeader,
    GroupFooter,
    Footer,
    ColumnFooter,
    Child,
    Overlay,
    PageFooter,
    ReportSummary,
};

// The file's element name of a band kind, and back.
QString BandElement(BandKind kind);
std::optional<BandKind> BandKindOf(const QString& element);

struct TemplateBand {
    BandKind kind = BandKind::MasterData;
    QString name;
    double top = 0;
    double height = 0;
    QString dataSet; // DataSetName of a data band
    int rowCount = 0; // a data band without a dataset prints this many rows
    QString condition; // group header
    QString child; // name of the child band printed after this one
    bool startNewPage = false;
    bool reprintOnNewPage = false;
    bool printOnFirstPage = true;
    QList<TemplateObject> objects;
};

struct TemplatePage {
    QString name;
    double paperWidth = 210; // mm
    double paperHeight = 297;
    double leftMargin = 10;
    double rightMargin = 10;
    double topMargin = 10;
    double bottomMargin = 10;
    bool landscape = false;
    bool titleBeforeHeader = true;
    QList<TemplateBand> bands;

    // Paper size in pixels, turned for landscape.
    double widthPx() const;
    double heightPx() const;
};

struct ReportTemplate {
    QString name;
    QList<TemplatePage> pages;
    QList<std::pair<QString, QString>> variables; // name, expression
    // What was left out, one line each.
    QStringList warnings;
};

// What a template may ask for. A template beyond them would take the
// program's memory or time (a band printing two thousand million empty rows,
// paper a kilometre long), so it is refused when it is read.
struct TemplateLimits {
    qint64 fileBytes = 64 << 20;
    int pages = 64; // pages of the template, not of the printed report
    int bandsPerPage = 2000;
    int objectsPerBand = 5000;
    int rowCount = 10000; // RowCount of a band without a dataset
    double paperMm = 5000; // a side of the paper
    double fontPx = 2000;
    double frameWidthPx = 500;
};

inline constexpr const char* kTemplateRefused = "فرم گزارش %1 پذيرفته نشد: %2";

// Reads a template; throws UserError when the text is no template at all,
// when a band is its own child through a chain of children, and when it asks
// for more than `limits` allow; the message names `name` and the reason.
ReportTemplate ReadTemplate(const QByteArray& xml, const QString& name, const TemplateLimits& limits = {});
// Reads a template file; throws UserError naming the file when it is absent,
// unreadable or refused as above.
ReportTemplate LoadTemplateFile(const QString& path, const TemplateLimits& limits = {});

} // namespace qelvan::reports

namespace qelvan::reports {

// The template in the same vocabulary (what the designer saves); the
// reader reads it back unchanged.
QByteArray WriteTemplate(const ReportTemplate& report);

} // namespace qelvan::reports
