/*
 * Lays a report template out against its data as a list of positioned page items. For each
 * template page, Engine sorts the flowing bands by their top and builds a tree of Nodes: each data
 * band owns the headers and group headers above it and the footers below it, and detail bands hang
 * under their master. Engine then walks the rows of each node, moving y_ down the page and
 * starting a new page when a band does not fit above bottomLimit(). Bracketed expressions are
 * evaluated against each dataset's current row in currentRow_, and totals are accumulated per data
 * band. The total page count is filled in only after the last page exists.
 */
#include "reports/report_engine.h"

#include "core/user_error.h"

#include <QHash>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace qelvan::reports {

namespace {

// Stands for the page count until the last page is laid out.
const QString kTotalPagesMark = QStringLiteral("\x02TP\x02");

// An evaluated expression with the rule its text is read by. A field carries its column's rule; a
// total carries the rule of the values it summed.
struct Value {
    QVariant value;
    TextRule rule = TextRule::Plain;
};

// The totals a bracketed call may name, matched case-insensitively in collectAggregates.
enum class Function { Sum, Count, Min, Max, Avg };

// What an expression names when it is a dataset's field.
struct FieldRef {
    bool isField = false;
    const Dataset* dataset = nullptr;
    // Stays -1 when the dataset exists but has no such column; isField is still set, so evaluate
    // returns an invalid value and does not try the other readings.
    int column = -1;
};

// One total call found in a band's text. accumulate feeds it each row printed by dataBand, and
// resetAggregatesOf clears it when the band showing it starts a new section. For COUNT, count
// counts rows; for the others it counts non-null values only.
struct Aggregate {
    Function function = Function::Sum;
    QString argument; // the expression summed
    QString dataBand; // the band whose rows count
    double sum = 0;
    double min = 0;
    double max = 0;
    long long count = 0;
    TextRule rule = TextRule::Plain;

    // Leaves function, argument, dataBand and rule alone; rule is rewritten by the next accumulate
    // anyway.
    void reset()
    {
        sum = min = max = 0;
        count = 0;
    }
};

// One data band with the Header and GroupHeader bands that precede it in top order, and the Footer
// and GroupFooter bands that follow it before the next data band. details holds DetailData nodes
// under a master, or SubdetailData nodes under the last detail.
struct Node {
    const TemplateBand* data = nullptr;
    QList<const TemplateBand*> headers;
    QList<const TemplateBand*> groups; // outermost first
    QList<const TemplateBand*> groupFooterList; // in file order: innermost first
    QList<const TemplateBand*> footers;
    std::vector<std::unique_ptr<Node>> details;

    // Groups are stored outermost first and footers innermost first, so level counts from the
    // outside. With groups [year, month, day] and footers [fDay, fMonth, fYear], level 0 gives i =
    // 2, which is fYear. With only one footer, levels 0 and 1 map outside the list and get none,
    // and level 2 gets that footer.
    const TemplateBand* groupFooter(int level) const
    {
        const int i = static_cast<int>(groups.size()) - 1 - level;
        return i >= 0 && i < groupFooterList.size() ? groupFooterList[i] : nullptr;
    }
};

// Splits "[a] and [b]" into the parts outside and inside brackets.
template <typename Fn> QString expand(const QString& text, Fn&& evaluate)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf('[', i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        // depth counts nested brackets, so "[a[b]c]" is one expression "a[b]c" and not "a[b"
        // followed by "c]".
        int depth = 0;
        int close = -1;
        for (int j = open; j < text.size(); ++j) {
            if (text[j] == '[')
                ++depth;
            else if (text[j] == ']' && --depth == 0) {
                close = j;
                break;
            }
        }
        // An opening bracket that is never closed keeps the rest of the text literally.
        if (close < 0) {
            out += text.mid(open);
            break;
        }
        out += evaluate(text.mid(open + 1, close - open - 1));
        i = close + 1;
    }
    return out;
}

// DisplayFormat of a text object applied to a value.
QString formatted(const Value& v, const QString& kind, const QString& format)
{
    // Only fkNumeric objects with a format get number formatting; every other case ends in the
    // column's own rule text.
    if (kind == "fkNumeric" && !format.isEmpty()) {
        bool ok = false;
        const double d = v.value.toDouble(&ok);
        // Texts that do not read as numbers, and null values, keep their rule text instead of
        // printing as 0.
        if (!ok || v.value.isNull())
            return RuleText(v.value, v.rule);
        // Only the first %…d/f/g/n/m spec in the format is replaced; the text around it is kept as
        // written.
        static const QRegularExpression pattern("%(-?\\d*)(?:\\.(\\d+))?([dfgnm])");
        const QRegularExpressionMatch m = pattern.match(format);
        if (!m.hasMatch())
            return RuleText(v.value, v.rule);
        // With no ".digits" part the precision is 0, so "%f" prints 12.7 as "13".
        const int precision = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        const QChar type = m.captured(3)[0];
        QString number;
        if (type == 'd')
            number = QString::number(std::llround(d));
        else if (type == 'g')
            number = QString::number(d, 'g', 15);
        else if (type == 'n' || type == 'm') {
            // For n and m, digits left of the point are grouped in threes from the point. With
            // %.2n and -1234567.5, "1234567.50" has its point at 7, so commas go in at 4 and then
            // 1, giving "1,234,567.50", and the sign is prepended last.
            number = QString::number(std::abs(d), 'f', precision);
            const int dot = number.indexOf('.');
            for (int at = (dot < 0 ? number.size() : dot) - 3; at > 0; at -= 3)
                number.insert(at, ',');
            if (d < 0)
                number.prepend('-');
        } else
            number = QString::number(d, 'f', precision);
        return QString(format).replace(m.capturedStart(), m.capturedLength(), number);
    }
    // Date formats only apply to minutes-since-midnight columns; 0 means no time and prints empty,
    // as TimeOfDay does.
    if (kind == "fkDateTime" && !format.isEmpty() && v.rule == TextRule::TimeOfDay) {
        const long long minutes = std::llround(v.value.toDouble());
        if (minutes == 0)
            return {};
        // Minutes past a day wrap around: 1500 becomes 60, printed as 01:00 under "hh:nn".
        const QTime time(static_cast<int>((minutes % 1440) / 60), static_cast<int>(minutes % 60));
        // The format writes minutes as n; Qt writes them as m. "nn" is replaced first, so it
        // becomes "mm" rather than "mmmm".
        return time.toString(QString(format).replace("nn", "mm").replace("n", "m"));
    }
    return RuleText(v.value, v.rule);
}

// Holds every piece of layout state for one render: the page being filled, the current rows, the
// open nodes and groups, and the caches. Build one, call run() once; run() moves the result out.
class Engine {
public:
    // Warnings from reading the template come first in the result. Template variables are keyed in
    // lower case because evaluate looks them up by a lower-cased name.
    Engine(const ReportTemplate& report, ReportData& data, const RenderOptions& options)
        : report_(report)
        , data_(data)
        , options_(options)
    {
        result_.name = report.name;
        result_.warnings = report.warnings;
        for (const auto& [name, expression] : report.variables)
            variables_.insert(name.toLower(), expression);
    }

    // Each template page starts its own section with its own title. After a stop, later template
    // pages are skipped, but the page being filled is still closed by runPage.
    RenderedReport run()
    {
        for (const TemplatePage& page : report_.pages) {
            if (stopped_)
                break;
            runPage(page);
        }
        // The count is known only now. With 12 pages, every mark left by [TotalPages#] becomes
        // "12".
        const QString total = QString::number(result_.pages.size());
        for (RenderedPage& p : result_.pages)
            for (PageItem& item : p.items)
                if (item.text.contains(kTotalPagesMark))
                    item.text.replace(kTotalPagesMark, total);
        return std::move(result_);
    }

private:
    // The same warning is kept once, however many rows raise it.
    void warn(const QString& text)
    {
        if (!result_.warnings.contains(text))
            result_.warnings << text;
    }

    // ---- structure -------------------------------------------------------

    void runPage(const TemplatePage& page)
    {
        page_ = &page;
        // Page-level bands belong to one template page, so they are cleared before each page is
        // scanned.
        title_ = pageHeader_ = columnHeader_ = columnFooter_ = pageFooter_ = summary_ = nullptr;
        // Children are found by name on the same page only.
        bandsByName_.clear();
        std::vector<const TemplateBand*> flow;
        for (const TemplateBand& b : page.bands) {
            bandsByName_.insert(b.name, &b);
            switch (b.kind) {
            case BandKind::ReportTitle:
                title_ = &b;
                break;
            case BandKind::PageHeader:
                pageHeader_ = &b;
                break;
            case BandKind::ColumnHeader:
                columnHeader_ = &b;
                break;
            case BandKind::ColumnFooter:
                columnFooter_ = &b;
                break;
            case BandKind::PageFooter:
                pageFooter_ = &b;
                break;
            case BandKind::ReportSummary:
                summary_ = &b;
                break;
            case BandKind::Overlay:
                warn("باند رويه پشتيباني نمي شود: " + b.name);
                break;
            // Child bands print only through the band that names them in child.
            case BandKind::Child:
                break;
            default:
                flow.push_back(&b);
            }
        }
        // A stable sort keeps bands with equal tops in file order, which decides which headers a
        // data band takes.
        std::stable_sort(flow.begin(), flow.end(),
            [](const TemplateBand* a, const TemplateBand* b) { return a->top < b->top; });
        std::vector<std::unique_ptr<Node>> roots;
        Node* lastMaster = nullptr;
        Node* last = nullptr;
        QList<const TemplateBand*> headers;
        QList<const TemplateBand*> groups;
        QString firstDataBand;
        // Header and group bands wait here until the next data band in top order takes them.
        for (const TemplateBand* b : flow) {
            switch (b->kind) {
            case BandKind::Header:
                headers << b;
                break;
            case BandKind::GroupHeader:
                groups << b;
                break;
            case BandKind::MasterData:
            case BandKind::DetailData:
            case BandKind::SubdetailData: {
                auto node = std::make_unique<Node>();
                node->data = b;
                node->headers = headers;
                node->groups = groups;
                headers.clear();
                groups.clear();
                last = node.get();
                if (firstDataBand.isEmpty())
                    firstDataBand = b->name;
                // A detail band with no master above it becomes a root of its own.
                if (b->kind == BandKind::MasterData || !lastMaster) {
                    lastMaster = node.get();
                    roots.push_back(std::move(node));
                } else {
                    Node* parent = lastMaster;
                    // A subdetail attaches to the last detail of the last master, or to that
                    // master when it has no detail yet.
                    if (b->kind == BandKind::SubdetailData && !lastMaster->details.empty())
                        parent = lastMaster->details.back().get();
                    parent->details.push_back(std::move(node));
                }
                break;
            }
            case BandKind::Footer:
                // Footers that come before any data band have no node to join and are dropped.
                if (last)
                    last->footers << b;
                break;
            case BandKind::GroupFooter:
                if (last)
                    last->groupFooterList << b;
                break;
            default:
                break;
            }
        }
        // Headers and groups after the last data band are never printed.
        for (const TemplateBand* b : headers + groups)
            warn("باند بدون باند داده: " + b->name);
        // firstDataBand is the band a total counts when its call names no band.
        collectAggregates(page, firstDataBand);

        firstPageOfSection_ = true;
        // The first page opens before any node, so the title and page header are always placed,
        // even with no rows.
        startPage();
        for (const auto& root : roots) {
            if (stopped_)
                break;
            printNode(*root);
        }
        if (summary_ && !stopped_)
            printBand(*summary_);
        // Closes the last page, placing its column and page footers.
        endPage();
    }

    void collectAggregates(const TemplatePage& page, const QString& firstDataBand)
    {
        // Matches a whole bracket expression that is one call, such as "SUM(x, MasterData1)"; the
        // name may be in any case.
        static const QRegularExpression call(
            "^\\s*(SUM|COUNT|MIN|MAX|AVG)\\s*\\((.*)\\)\\s*$", QRegularExpression::CaseInsensitiveOption);
        aggregates_.clear();
        for (const TemplateBand& b : page.bands)
            for (const TemplateObject& o : b.objects) {
                if (o.kind != TemplateObject::Kind::Text)
                    continue;
                // expand serves here only to visit each bracketed expression; the text it builds
                // is thrown away.
                expand(o.text, [&](const QString& expression) {
                    const QRegularExpressionMatch m = call.match(expression);
                    if (!m.hasMatch())
                        return QString();
                    Aggregate a;
                    const QString f = m.captured(1).toUpper();
                    a.function = f == "SUM" ? Function::Sum
                        : f == "COUNT"      ? Function::Count
                        : f == "MIN"        ? Function::Min
                        : f == "MAX"        ? Function::Max
                                            : Function::Avg;
                    // COUNT(band) names only the band; the other calls take the value and then the
                    // band. For SUM(<ds."Mablagh">, MasterData1), argument is <ds."Mablagh"> and
                    // dataBand is MasterData1.
                    const QStringList args = splitArguments(m.captured(2));
                    if (a.function == Function::Count) {
                        a.dataBand = args.value(0).trimmed();
                    } else {
                        a.argument = args.value(0).trimmed();
                        a.dataBand = args.value(1).trimmed();
                    }
                    if (a.dataBand.isEmpty())
                        a.dataBand = firstDataBand;
                    // Keyed by the trimmed expression, the same key evaluate looks up for the band
                    // showing it. The same call twice in one band shares one entry.
                    aggregates_[b.name][expression.trimmed()] = a;
                    return QString();
                });
            }
    }

    // Splits on commas outside quotes and outside () or <> nesting, so "IIF(a,b), X" gives
    // "IIF(a,b)" and " X". A single or double quote toggles quoting whichever kind opened it.
    static QStringList splitArguments(const QString& text)
    {
        QStringList parts;
        int depth = 0;
        bool quoted = false;
        QString current;
        for (const QChar c : text) {
            if (c == '"' || c == '\'')
                quoted = !quoted;
            if (!quoted && (c == '(' || c == '<'))
                ++depth;
            if (!quoted && (c == ')' || c == '>'))
                --depth;
            if (!quoted && depth == 0 && c == ',') {
                parts << current;
                current.clear();
                continue;
            }
            current += c;
        }
        parts << current;
        return parts;
    }

    // Accepts null. The walk stops after 16 links, so a cycle of child names cannot loop forever.
    void resetAggregatesOf(const TemplateBand* band)
    {
        // A band's children show its totals too.
        for (int depth = 0; band && depth < 16; ++depth) {
            auto it = aggregates_.find(band->name);
            if (it != aggregates_.end())
                for (Aggregate& a : *it)
                    a.reset();
            band = band->child.isEmpty() ? nullptr : bandsByName_.value(band->child);
        }
    }

    void accumulate(const TemplateBand& dataBand)
    {
        // Every total on the page whose data band is this one gets the current row, whichever band
        // shows it.
        for (auto& perBand : aggregates_)
            for (Aggregate& a : perBand) {
                if (a.dataBand.compare(dataBand.name, Qt::CaseInsensitive) != 0)
                    continue;
                // COUNT counts printed rows whatever their values.
                if (a.function == Function::Count) {
                    ++a.count;
                    continue;
                }
                const Value v = evaluate(a.argument);
                a.rule = v.rule;
                // Null and invalid values are skipped and not counted, so AVG divides by the
                // number of values present.
                if (v.value.isNull() || !v.value.isValid())
                    continue;
                const double d = v.value.toDouble();
                // The first value seeds both min and max; comparing with the zeros left by reset
                // would be wrong for all-positive or all-negative data.
                if (a.count == 0) {
                    a.min = a.max = d;
                } else {
                    a.min = std::min(a.min, d);
                    a.max = std::max(a.max, d);
                }
                a.sum += d;
                ++a.count;
            }
    }

    // ---- data ------------------------------------------------------------

    void setCurrent(const Dataset& dataset, int row)
    {
        // Each move of a master's row refills its followers and puts each one on its first row, or
        // on -1 when it is empty so its fields read as invalid.
        currentRow_[&dataset] = row;
        for (const auto& [follower, f] : data_.followers())
            if (f.master.compare(dataset.name(), Qt::CaseInsensitive) == 0)
                if (Dataset* d = data_.find(follower)) {
                    f.refill(*d, dataset, row);
                    currentRow_[d] = d->rowCount() > 0 ? 0 : -1;
                }
    }

    // Gives the rows a band walks: rowCount blank rows when it has no dataset, every row of an
    // unlinked dataset, or the rows matching the master's current key for a linked one.
    QList<int> rowsOf(const TemplateBand& band, const Dataset* dataset)
    {
        QList<int> rows;
        if (!dataset) {
            // A template made in the program, not read from a file, meets
            // the reader's ceiling here.
            if (band.rowCount > TemplateLimits{}.rowCount)
                throw UserError(
                    QString(kTemplateRefused)
                        .arg(report_.name, QString("RowCount=%1 در %2").arg(band.rowCount).arg(band.name))
                        .toStdString());
            for (int i = 0; i < band.rowCount; ++i)
                rows << i;
            return rows;
        }
        const ReportData::Link* link = data_.linkOf(dataset->name());
        const Dataset* master = link ? data_.find(link->master) : nullptr;
        // A link to a master that cannot be found walks every row, as if unlinked.
        if (!link || !master) {
            for (int i = 0; i < dataset->rowCount(); ++i)
                rows << i;
            return rows;
        }
        // A master no band has walked yet is read at row 0. A master key column that does not
        // exist gives an invalid key.
        const QVariant& key = master->at(currentRow_.value(master, 0), master->column(link->masterKey));
        const int column = dataset->column(link->detailKey);
        if (column < 0) {
            // No such column reads as empty on every row: all of them
            // match an empty key, none another.
            if (!key.isValid())
                for (int i = 0; i < dataset->rowCount(); ++i)
                    rows << i;
            return rows;
        }
        return dataset->rowsWhere(column, key);
    }

    void printNode(Node& node)
    {
        const TemplateBand& band = *node.data;
        Dataset* dataset = band.dataSet.isEmpty() ? nullptr : data_.find(band.dataSet);
        if (!band.dataSet.isEmpty() && !dataset)
            warn("داده ناشناخته: " + band.dataSet + " در " + band.name);
        const QList<int> rows = rowsOf(band, dataset);
        // With no rows, nothing of the node prints: no headers, groups or footers.
        if (rows.isEmpty())
            return;
        // Footer and group-footer totals start from zero for each pass over this node, such as
        // each master row of a detail.
        for (const TemplateBand* f : node.footers)
            resetAggregatesOf(f);
        for (int level = 0; level < node.groups.size(); ++level)
            resetAggregatesOf(node.groupFooter(level));
        // active_ lets startPage reprint this node's headers and groups on a new page.
        active_.push_back(&node);
        const int outerGroups = openGroups_;
        // A nested node counts its own open groups from zero; the outer count is restored at the
        // end.
        openGroups_ = 0;
        // The first row is made current before the headers print, so fields in a header show it.
        if (dataset)
            setCurrent(*dataset, rows.first());
        if (!node.headers.isEmpty()) {
            // Headers stay with the first group header and row below them.
            double below = bandHeight(band);
            for (const TemplateBand* g : node.groups)
                below += bandHeight(*g);
            keepTogether(heightOf(node.headers) + below);
        }
        for (const TemplateBand* h : node.headers)
            printBand(*h);
        QStringList groupValues;
        int line = 0;
        for (int i = 0; i < rows.size() && !stopped_; ++i) {
            if (options_.stop && options_.stop->load()) {
                stopped_ = true;
                break;
            }
            if (dataset)
                setCurrent(*dataset, rows[i]);
            QStringList values;
            for (const TemplateBand* g : node.groups)
                values << evaluate(stripBrackets(g->condition)).value.toString();
            // changed becomes the outermost level whose value differs from the previous row: every
            // level on the first row, and groups.size() when none differs. Going from [1402, 12]
            // to [1403, 1] gives 0; going from [1403, 1] to [1403, 2] gives 1.
            int changed = static_cast<int>(node.groups.size());
            for (int level = 0; level < node.groups.size(); ++level)
                if (i == 0 || values[level] != groupValues.value(level)) {
                    changed = level;
                    break;
                }
            // The footers of closing groups print while the previous row is current, so their
            // fields and totals describe the group that ended.
            if (i > 0 && changed < node.groups.size()) {
                if (dataset)
                    setCurrent(*dataset, rows[i - 1]);
                closeGroups(node, changed);
                if (dataset)
                    setCurrent(*dataset, rows[i]);
            }
            if (changed < node.groups.size()) {
                // The closed groups are not reprinted at the top of a new page.
                openGroups_ = changed;
                const TemplateBand& outer = *node.groups[changed];
                // On the first row no break is forced. pagePerGroup applies only to the outermost
                // group of a root node.
                const bool newPage = (outer.startNewPage && i > 0)
                    || (changed == 0 && options_.pagePerGroup && active_.size() == 1);
                // A page with nothing below its top bands is not broken again.
                if (newPage && flowOnPage())
                    breakPage();
                else
                    // A group header never ends a page alone: it goes with
                    // the first row below it.
                    keepTogether(heightOf(node.groups.mid(changed)) + bandHeight(band));
            }
            // Each reopened level resets its footer's totals before its header prints.
            for (int level = changed; level < node.groups.size(); ++level) {
                resetAggregatesOf(node.groupFooter(level));
                const TemplateBand& g = *node.groups[level];
                // The outermost changed level was handled above; an inner level asking for a new
                // page breaks only when data is already on this page.
                if (level > changed && g.startNewPage && dataOnPage_)
                    breakPage();
                printBand(g);
                openGroups_ = level + 1;
            }
            groupValues = values;
            // Rows are numbered from 1 within this node. The number is set again after the
            // details, because their own printNode overwrites line_.
            line_ = ++line;
            printBand(band);
            accumulate(band);
            dataOnPage_ = true;
            for (const auto& detail : node.details)
                printNode(*detail);
            line_ = line;
        }
        // A stopped render prints no closing footers.
        if (!stopped_) {
            closeGroups(node, 0);
            for (const TemplateBand* f : node.footers)
                printBand(*f);
        }
        active_.pop_back();
        openGroups_ = outerGroups;
    }

    void closeGroups(const Node& node, int downTo)
    {
        // Closes groups from the innermost down to downTo, so the inner footers print above the
        // outer ones.
        for (int level = static_cast<int>(node.groups.size()) - 1; level >= downTo; --level)
            if (const TemplateBand* f = node.groupFooter(level))
                printBand(*f);
    }

    // ---- pages -----------------------------------------------------------

    double bottomLimit() const
    {
        // Space for the page and column footers is reserved on every page, so flowing bands stop
        // above both.
        double limit = page_->heightPx() - page_->bottomMargin * kPixelsPerMm;
        if (pageFooter_)
            limit -= pageFooter_->height;
        if (columnFooter_)
            limit -= columnFooter_->height;
        return limit;
    }

    void startPage()
    {
        // The check runs before the page is added, so at most maxPages pages are made.
        if (result_.pages.size() >= options_.maxPages)
            throw UserError(
                QString(kReportTooLarge).arg(report_.name).arg(options_.maxPages).arg("صفحه").toStdString());
        // The bands at the top of a page stay on it, with their children,
        // even when they do not fit: breaking the page there would start it
        // again and again.
        const QScopedValueRollback fixed(fixedBands_, true);
        RenderedPage page;
        page.width = page_->widthPx();
        page.height = page_->heightPx();
        result_.pages.append(page);
        y_ = page_->topMargin * kPixelsPerMm;
        dataOnPage_ = false;
        const bool first = firstPageOfSection_;
        firstPageOfSection_ = false;
        // The title prints only on a section's first page, before or after the page header as the
        // page asks. On that page the page header is skipped unless printOnFirstPage is set.
        if (first && title_ && page_->titleBeforeHeader)
            place(*title_);
        if (pageHeader_ && (!first || pageHeader_->printOnFirstPage))
            place(*pageHeader_);
        if (first && title_ && !page_->titleBeforeHeader)
            place(*title_);
        if (columnHeader_)
            place(*columnHeader_);
        // The reprinted headers and open groups of each active node go outermost node first.
        for (const Node* node : active_) {
            for (const TemplateBand* h : node->headers)
                if (h->reprintOnNewPage)
                    place(*h);
            for (int level = 0; level < openGroups_ && level < node->groups.size(); ++level)
                if (node->groups[level]->reprintOnNewPage)
                    place(*node->groups[level]);
        }
        // Bands printed below this point count as flow for flowOnPage.
        flowTop_ = y_;
    }

    void endPage()
    {
        const QScopedValueRollback fixed(fixedBands_, true);
        // The column footer sits just below the last band, while the page footer is pinned to the
        // bottom margin.
        if (columnFooter_)
            place(*columnFooter_);
        if (pageFooter_) {
            y_ = page_->heightPx() - page_->bottomMargin * kPixelsPerMm - pageFooter_->height;
            place(*pageFooter_);
        }
        // Totals shown in per-page bands restart on each page.
        resetAggregatesOf(pageFooter_);
        resetAggregatesOf(columnFooter_);
        resetAggregatesOf(pageHeader_);
        if (options_.pageDone) {
            // The callback gets a copy with "?" for the page count, which is not known yet. The
            // index is zero-based, and returning false stops the render.
            RenderedPage shown = result_.pages.last();
            for (PageItem& item : shown.items)
                item.text.replace(kTotalPagesMark, "?");
            if (!options_.pageDone(static_cast<int>(result_.pages.size()) - 1, shown))
                stopped_ = true;
        }
    }

    void breakPage()
    {
        endPage();
        startPage();
    }

    // A band with its chain of children.
    double bandHeight(const TemplateBand& band) const
    {
        // The height of a band plus its chain of children, at most 16 deep, stopping at a missing
        // child or a band naming itself.
        double height = band.height;
        const TemplateBand* b = &band;
        for (int depth = 0; depth < 16 && !b->child.isEmpty(); ++depth) {
            const TemplateBand* child = bandsByName_.value(b->child);
            if (!child || child == b)
                break;
            height += child->height;
            b = child;
        }
        return height;
    }

    double heightOf(const QList<const TemplateBand*>& bands) const
    {
        double height = 0;
        for (const TemplateBand* b : bands)
            height += bandHeight(*b);
        return height;
    }

    // Starts a new page when `height` does not fit below, unless the page
    // holds no data yet: a fresh page would not hold it either.
    void keepTogether(double height)
    {
        // While fixedBands_ is set, the top and foot bands stay on their page even when they do
        // not fit.
        if (flowOnPage() && !fixedBands_ && !stopped_ && y_ + height > bottomLimit())
            breakPage();
    }

    // Anything printed below the bands at the top of the page: a new page
    // started now would not be empty.
    bool flowOnPage() const { return y_ > flowTop_ + 0.5; }

    void printBand(const TemplateBand& band)
    {
        // Only the band's own height is tested; each child is tested when place hands it to
        // printBand. A band at the very top margin is placed even when too tall, so the page is
        // not broken without end.
        if (y_ + band.height > bottomLimit() && y_ > page_->topMargin * kPixelsPerMm + 0.5 && !stopped_
            && !fixedBands_)
            breakPage();
        place(band);
    }

    // Puts the band at the current height and moves down; then its child.
    void place(const TemplateBand& band)
    {
        const double left = page_->leftMargin * kPixelsPerMm;
        // printed_ numbers each placed band; every item of one band carries the same number in
        // item.line.
        ++printed_;
        items_ += band.objects.size();
        // The item limit counts across all pages of the render, not per page.
        if (items_ > options_.maxItems)
            throw UserError(QString(kReportTooLarge)
                                .arg(report_.name)
                                .arg(options_.maxItems)
                                .arg("موضوع چاپي")
                                .toStdString());
        RenderedPage& page = result_.pages.last();
        for (const TemplateObject& o : band.objects) {
            PageItem item;
            item.kind = o.kind;
            item.rect = o.rect.translated(left, y_);
            item.font = o.font;
            item.hAlign = o.hAlign;
            item.vAlign = o.vAlign;
            item.frame = o.frame;
            item.frameColor = o.frameColor;
            item.frameWidth = o.frameWidth;
            item.fill = o.fill;
            // The highlight condition is tested with the rows current when the band prints.
            if (!o.highlightCondition.isEmpty() && holds(o.highlightCondition))
                item.fill = o.highlightFill;
            item.wordWrap = o.wordWrap;
            item.rtl = o.rtl;
            item.keepAspect = o.keepAspect;
            item.center = o.center;
            item.diagonal = o.diagonal;
            item.line = printed_;
            if (o.kind == TemplateObject::Kind::Text)
                item.text = textOf(band, o);
            else if (o.kind == TemplateObject::Kind::Picture)
                item.picture = pictureOf(o);
            page.items.append(item);
        }
        y_ += band.height;
        if (!band.child.isEmpty()) {
            const TemplateBand* child = bandsByName_.value(band.child);
            // The child goes through printBand, so it may start a new page unless fixedBands_ is
            // set.
            if (child && child != &band)
                printBand(*child);
        }
    }

    // ---- expressions -----------------------------------------------------

    // A comparison of two expressions (=, <>, <, >, <=, >=), numbers compared
    // as numbers; or one expression that is not empty, zero or false.
    bool holds(const QString& condition)
    {
        // The left side is matched lazily and the right side holds no <, > or =, so the operator
        // found is the last one in the text.
        static const QRegularExpression comparison("^(.*?)\\s*(<>|<=|>=|=|<|>)\\s*([^<>=]+)$");
        QString c = condition.trimmed();
        // Fields are written <dataset."field">: hide their brackets from the operators.
        static const QRegularExpression field("<(\\w+\\.\"[^\"]+\")>");
        // A field such as <ds."Mablagh"> > 1000 becomes ds."Mablagh" > 1000, so its angle brackets
        // are not read as operators.
        c.replace(field, "\\1");
        const QRegularExpressionMatch m = comparison.match(c);
        if (!m.hasMatch()) {
            // With no comparison, a single expression holds unless its text is empty, "0" or
            // "false" in any case.
            const QString v = evaluate(c).value.toString().trimmed();
            return !v.isEmpty() && v != "0" && v.compare("false", Qt::CaseInsensitive) != 0;
        }
        const QVariant a = evaluate(m.captured(1)).value;
        const QVariant b = evaluate(m.captured(3)).value;
        bool na = false;
        bool nb = false;
        // Both sides compare as numbers only when both texts read as numbers: "10" > "9" holds,
        // while "b" > "a" is compared as text.
        const double x = a.toString().toDouble(&na);
        const double y = b.toString().toDouble(&nb);
        const int order = na && nb ? (x < y ? -1
                                  : x > y   ? 1
                                            : 0)
                                   : QString::compare(a.toString(), b.toString());
        const QString op = m.captured(2);
        return op == "=" ? order == 0
            : op == "<>" ? order != 0
            : op == "<"  ? order < 0
            : op == ">"  ? order > 0
            : op == "<=" ? order <= 0
                         : order >= 0;
    }

    QString textOf(const TemplateBand& band, const TemplateObject& o)
    {
        // A text filled in by name replaces the object's whole text, whatever it holds.
        if (data_.texts.contains(o.name))
            return data_.texts.value(o.name);
        if (!o.dataField.isEmpty() && !o.dataSet.isEmpty())
            return formatted(field(o.dataSet, o.dataField), o.formatKind, o.formatStr);
        // Totals are found under the band being printed, so evaluate needs to know which one it
        // is.
        currentBand_ = &band;
        // The split is cached per object, keyed by its address in the template.
        auto it = segments_.find(&o);
        if (it == segments_.end()) {
            // Literal parts and the expressions between them, found once.
            QList<std::pair<bool, QString>> parts;
            int i = 0;
            const QString& text = o.text;
            while (i < text.size()) {
                const int open = text.indexOf('[', i);
                int close = -1;
                if (open >= 0) {
                    int depth = 0;
                    for (int j = open; j < text.size(); ++j) {
                        if (text[j] == '[')
                            ++depth;
                        else if (text[j] == ']' && --depth == 0) {
                            close = j;
                            break;
                        }
                    }
                }
                // An opening bracket with no match keeps the rest literally, as expand does.
                if (open < 0 || close < 0) {
                    parts.append({false, text.mid(i)});
                    break;
                }
                if (open > i)
                    parts.append({false, text.mid(i, open - i)});
                parts.append({true, text.mid(open + 1, close - open - 1)});
                i = close + 1;
            }
            it = segments_.insert(&o, parts);
        }
        QString out;
        for (const auto& [expression, part] : *it)
            out += expression ? formatted(evaluate(part), o.formatKind, o.formatStr) : part;
        return out;
    }

    QByteArray pictureOf(const TemplateObject& o)
    {
        // A bound field comes first, then a picture supplied by object name, then the picture
        // stored in the template.
        if (!o.dataField.isEmpty() && !o.dataSet.isEmpty())
            return field(o.dataSet, o.dataField).value.toByteArray();
        if (data_.pictures.contains(o.name))
            return data_.pictures.value(o.name);
        return o.picture;
    }

    static QString stripBrackets(QString e)
    {
        e = e.trimmed();
        if (e.startsWith('[') && e.endsWith(']'))
            e = e.mid(1, e.size() - 2).trimmed();
        return e;
    }

    // Builds the quoted field form, so a column name with spaces is matched by fieldRef.
    Value field(const QString& set, const QString& column) { return evaluate(set + ".\"" + column + "\""); }

    // What an expression names when it is a dataset's field, found once.
    const FieldRef& fieldRef(const QString& raw)
    {
        // Both hits and misses are cached by the raw text, so an unknown column is warned about
        // once.
        auto it = fields_.find(raw);
        if (it != fields_.end())
            return *it;
        FieldRef ref;
        QString e = raw.trimmed();
        if (e.startsWith('<') && e.endsWith('>'))
            e = e.mid(1, e.size() - 2).trimmed();
        // Accepts both ds."Full Name" and ds.Name. A dataset that cannot be found leaves isField
        // false, so evaluate tries the other readings.
        static const QRegularExpression fieldPattern("^(\\w+)\\.\"([^\"]+)\"$");
        static const QRegularExpression plainField("^(\\w+)\\.(\\w+)$");
        QRegularExpressionMatch m = fieldPattern.match(e);
        if (!m.hasMatch())
            m = plainField.match(e);
        if (m.hasMatch()) {
            if (const Dataset* d = data_.find(m.captured(1))) {
                ref.isField = true;
                ref.dataset = d;
                ref.column = d->column(m.captured(2));
                if (ref.column < 0)
                    warn("فيلد ناشناخته: " + m.captured(1) + "." + m.captured(2));
            }
        }
        return *fields_.insert(raw, ref);
    }

    Value evaluate(const QString& raw)
    {
        const FieldRef& ref = fieldRef(raw);
        if (ref.isField) {
            // The unknown column was already warned about in fieldRef.
            if (ref.column < 0)
                return {};
            // A dataset no band walks is read at its first row.
            return {ref.dataset->at(currentRow_.value(ref.dataset, 0), ref.column),
                ref.dataset->rule(ref.column)};
        }
        QString e = raw.trimmed();
        if (e.startsWith('<') && e.endsWith('>'))
            e = e.mid(1, e.size() - 2).trimmed();
        // The match only chooses the warning at the end: a dataset.field form whose dataset is
        // unknown.
        static const QRegularExpression fieldPattern("^(\\w+)\\.(\"[^\"]+\"|\\w+)$");
        const QRegularExpressionMatch m = fieldPattern.match(e);
        // A total shown in the band being printed comes before any other reading of the same text.
        if (currentBand_) {
            const auto perBand = aggregates_.find(currentBand_->name);
            if (perBand != aggregates_.end() && perBand->contains(raw.trimmed()))
                return aggregateValue(perBand->value(raw.trimmed()));
        }
        const QString key = e.toLower();
        if (key == "date")
            return {options_.today};
        if (key == "time")
            return {options_.now};
        if (key == "page#" || key == "page")
            return {static_cast<int>(result_.pages.size())};
        if (key == "totalpages#" || key == "totalpages")
            return {kTotalPagesMark};
        if (key == "line#" || key == "line")
            return {line_};
        if (e.size() >= 2 && e.startsWith('\'') && e.endsWith('\''))
            return {e.mid(1, e.size() - 2)};
        // Variables from the data match case-sensitively; template variables below match in any
        // case.
        if (data_.variables.contains(e))
            return {data_.variables.value(e)};
        // expanding_ keeps a variable that refers to itself from recursing; the inner use falls
        // through to the later readings and ends in a warning.
        if (variables_.contains(key) && !expanding_.contains(key)) {
            expanding_.insert(key);
            const Value v = evaluate(variables_.value(key));
            expanding_.remove(key);
            return v;
        }
        // Bare numbers such as "3.5" are literals.
        bool isNumber = false;
        const double n = e.toDouble(&isNumber);
        if (isNumber)
            return {n};
        if (m.hasMatch())
            warn("داده ناشناخته: " + m.captured(1));
        else
            warn("عبارت پشتيباني نشده: [" + raw + "]");
        return {};
    }

    // Turns a total into its value. With no values, SUM gives 0, while MIN, MAX and AVG give an
    // invalid value.
    Value aggregateValue(const Aggregate& a) const
    {
        // Sums of times of day are durations.
        const TextRule rule = a.rule == TextRule::TimeOfDay && a.function != Function::Avg
                && a.function != Function::Min && a.function != Function::Max
            ? TextRule::MinuteSum
            : a.rule;
        switch (a.function) {
        case Function::Count:
            // COUNT carries no rule, so it prints plain.
            return {a.count};
        case Function::Sum:
            return {a.count ? QVariant(a.sum) : QVariant(0.0), rule};
        case Function::Min:
            return {a.count ? QVariant(a.min) : QVariant(), rule};
        case Function::Max:
            return {a.count ? QVariant(a.max) : QVariant(), rule};
        case Function::Avg:
            // The average is rounded to a whole number: a sum of 10 over 3 values gives 3.
            return {a.count ? QVariant(std::round(a.sum / a.count)) : QVariant(), rule};
        }
        return {};
    }

    const ReportTemplate& report_;
    ReportData& data_;
    const RenderOptions& options_;
    RenderedReport result_;
    QHash<QString, QString> variables_;
    QSet<QString> expanding_;

    const TemplatePage* page_ = nullptr;
    const TemplateBand* title_ = nullptr;
    const TemplateBand* pageHeader_ = nullptr;
    const TemplateBand* columnHeader_ = nullptr;
    const TemplateBand* columnFooter_ = nullptr;
    const TemplateBand* pageFooter_ = nullptr;
    const TemplateBand* summary_ = nullptr;
    // The band whose text textOf is building; evaluate looks up its totals.
    const TemplateBand* currentBand_ = nullptr;
    QHash<QString, const TemplateBand*> bandsByName_;
    QHash<QString, QHash<QString, Aggregate>> aggregates_; // by the band showing them
    QHash<const Dataset*, int> currentRow_; // a dataset no band walks stays on its first row
    QHash<QString, FieldRef> fields_; // by expression text
    QHash<const TemplateObject*, QList<std::pair<bool, QString>>> segments_; // (expression?, text)
    // Nodes being printed, outermost first; startPage reprints their headers and groups.
    std::vector<Node*> active_;
    // How many of the innermost node's group levels have printed headers, used by startPage to
    // choose which groups to reprint.
    int openGroups_ = 0;
    double y_ = 0;
    int printed_ = 0;
    // Placed objects across the whole render, checked against maxItems.
    qint64 items_ = 0;
    bool fixedBands_ = false; // placing the bands at the top or foot of a page
    int line_ = 0;
    // Set once a data row prints on the page, so an inner group's new-page request does not break
    // an empty page.
    bool dataOnPage_ = false;
    double flowTop_ = 0; // where the flow starts below the top bands
    bool firstPageOfSection_ = true;
    bool stopped_ = false;
};

} // namespace

// Each call builds a fresh Engine, so no caches or current rows carry over between renders. data
// is not const because followers are refilled while rows are walked.
RenderedReport RenderReport(const ReportTemplate& report, ReportData& data, const RenderOptions& options)
{
    return Engine(report, data, options).run();
}

} // namespace qelvan::reports
