#pragma once

// Lays a template's bands out on pages with the data of a ReportData: the
// pages as positioned items, ready for the painter, the text and the
// spreadsheet outputs alike.

#include "reports/report_dataset.h"
#include "reports/report_template.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace qelvan::reports {

struct PageItem {
    TemplateObject::Kind kind = TemplateObject::Kind::Text;
    QRectF rect; // page pixels at 96 dpi
    QString text;
    TemplateFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    int frame = 0;
    unsigned frameColor = 0;
    double frameWidth = 1;
    std::optional<unsigned> fill;
    bool wordWrap = true;
    bool rtl = false;
    QByteArray picture;
    bool keepAspect = true;
    bool center = false;
    bool diagonal = false;
    int line = 0; // which printed band it belongs to, in print order
};

struct RenderedPage {
    double width = 0; // pixels
    double height = 0;
    QList<PageItem> items;
};

struct RenderedReport {
    QString name;
    QList<RenderedPage> pages;
    QStringList warnings;
};

struct RenderOptions {
    // Jalali date and time the system values [Date] and [Time] read.
    QString today;
    QString now;
    // Called with each finished page (the first as soon as it is laid out;
    // the page count reads "?" until the end); returning false stops.
    std::function<bool(int pageIndex, const RenderedPage& page)> pageDone;
    const std::atomic_bool* stop = nullptr;
    // Every group of the outermost group header (a person in the detailed
    // reports) starts on a new page, whatever the template says.
    bool pagePerGroup = false;
    // Ceilings of one report: beyond them it is refused, not laid out.
    int maxPages = 20000;
    qint64 maxItems = 2'000'000; // printed objects, all pages together
};

inline constexpr const char* kReportTooLarge = "گزارش %1 بيش از %2 %3 مي شود؛ دامنه گزارش را کوچک تر کنيد";

// Lays the report out. Unknown datasets, fields and expressions print empty
// and are listed in the warnings. Stopped work returns the pages so far; a
// report beyond the ceilings of the options throws UserError
// (kReportTooLarge).
RenderedReport RenderReport(
    const ReportTemplate& report, ReportData& data, const RenderOptions& options = {});

} // namespace qelvan::reports
