/*
 * Shows a report's laid-out pages in a widget and prints, exports or mails them. The constructor
 * builds the toolbar and calls render. render drops any earlier layout, bumps generation_ and
 * starts a BackgroundJob that loads the data and lays out the pages off the GUI thread. Pages
 * arrive through queued calls to addPage (only when each form fills its own sheet) and at the end
 * through done; both are ignored once generation_ has moved on, and an error comes through the
 * job's finished signal instead. showPage draws the current page at the chosen zoom, and refresh
 * keeps the position text and the print, export and mail buttons in step with busy_ and the page
 * count.
 */
#include "reports/ui/report_preview.h"

#include "core/user_error.h"
#include "db/database.h"
#include "reports/page_sheets.h"
#include "reports/print/report_painter.h"
#include "reports/ui/mail_handoff.h"
#include "shell/background_job.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace qelvan::reports::ui {

namespace {

// A zoom of 0 is never a real scale, so it marks "fit the page to the view's width"; showPage
// checks for it before drawing.
constexpr double kFitWidth = 0;

QToolButton* tool(const QString& text, const QString& name, QWidget* parent)
{
    // The button is parented at once, so the widget owns and frees it.
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

ReportPreview::ReportPreview(const db::Endpoint& endpoint, const ReportKind& kind, ReportTemplate report,
    const calc::WorkSelection& selection, QWidget* parent)
    : QWidget(parent)
    , endpoint_(endpoint)
    , kind_(kind)
    , template_(std::move(report))
    , selection_(selection)
{
    setObjectName("ReportPreview");
    setWindowTitle(QString("پيش نمايش: ") + kind.title);
    setLayoutDirection(Qt::RightToLeft);
    title_ = ReportDocumentTitle(kind, selection);
    report_.name = title_;

    auto* bar = new QHBoxLayout;
    auto* first = tool("اول", "BtnFirstPage", this);
    auto* previous = tool("قبلي", "BtnPreviousPage", this);
    auto* next = tool("بعدي", "BtnNextPage", this);
    auto* last = tool("آخر", "BtnLastPage", this);
    position_ = new QLabel(this);
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName("ZoomBox");
    // The fit-width item comes first, so the percentages start at index 1.
    zoomBox_->addItem("عرض صفحه", kFitWidth);
    for (int percent : {50, 75, 100, 125, 150, 200})
        zoomBox_->addItem(QString("%1%").arg(percent), percent / 100.0);
    // Index 3 is the 100% item: fit width, 50%, 75%, then 100%. Setting it here fires setZoom with
    // 1.0, which is also zoom_'s starting value.
    zoomBox_->setCurrentIndex(3);
    print_ = tool("چاپ", "BtnPrint", this);
    export_ = tool("ذخيره به صورت…", "BtnExport", this);
    mail_ = tool("ارسال با ايميل", "BtnMail", this);
    // The tooltip says either what the mail button does or why it cannot be used; refresh disables
    // the button when no hand-off is available.
    const MailHandOff handOff = FindMailHandOff();
    mail_->setToolTip(handOff.available() ? "گزارش به صورت PDF پيوست نامه اي در برنامه ايميل شما مي شود"
                                          : handOff.unavailable);
    pagePerPerson_ = new QCheckBox("هر نفر در صفحه جدا", this);
    pagePerPerson_->setObjectName("ChkPagePerPerson");
    pagePerPerson_->setToolTip("هر گروه (هر نفر) از صفحه اي تازه شروع مي شود");
    perSheet_ = new QComboBox(this);
    perSheet_->setObjectName("FormsPerSheet");
    for (int n : {1, 2, 4})
        perSheet_->addItem(QString("%1 فيش در هر برگ A4").arg(n), n);
    // Only one of the two layout choices applies to a kind: forms-per-sheet for slip-style kinds,
    // page-per-person for the others.
    perSheet_->setVisible(kind.formsPerSheet);
    pagePerPerson_->setVisible(!kind.formsPerSheet);
    progress_ = new QProgressBar(this);
    // A range of 0 to 0 makes the bar an indefinite busy indicator, since the job reports no step
    // count here.
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(160);
    stop_ = new QPushButton("توقف", this);
    stop_->setObjectName("BtnStop");
    for (QWidget* w : std::initializer_list<QWidget*>{first, previous, position_, next, last, zoomBox_,
             print_, export_, mail_, pagePerPerson_, perSheet_})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(progress_);
    bar->addWidget(stop_);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    page_ = new QLabel;
    // The page image is always laid out left to right, even inside the right-to-left window.
    page_->setLayoutDirection(Qt::LeftToRight);
    scroll_->setWidget(page_);
    // The label keeps the size showPage gives it, so a zoomed page scrolls instead of being
    // squeezed into the viewport.
    scroll_->setWidgetResizable(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(first, &QToolButton::clicked, this, [this] { showPage(0); });
    // showPage clamps the index, so previous on the first page and next on the last page stay
    // where they are.
    connect(previous, &QToolButton::clicked, this, [this] { showPage(current_ - 1); });
    connect(next, &QToolButton::clicked, this, [this] { showPage(current_ + 1); });
    connect(last, &QToolButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
        [this] { setZoom(zoomBox_->currentData().toDouble()); });
    connect(print_, &QToolButton::clicked, this, &ReportPreview::print);
    connect(export_, &QToolButton::clicked, this, &ReportPreview::chooseExport);
    connect(mail_, &QToolButton::clicked, this, &ReportPreview::sendByMail);
    // Either layout choice starts a fresh layout from the template, because both change how the
    // pages are cut.
    connect(pagePerPerson_, &QCheckBox::toggled, this, &ReportPreview::render);
    connect(perSheet_, &QComboBox::currentIndexChanged, this, &ReportPreview::render);
    render();
}

void ReportPreview::render()
{
    // A layout still running is stopped and its pages dropped.
    job_.reset();
    // Callbacks already queued by the old job carry the old number and are dropped when they
    // compare it with generation_.
    ++generation_;
    report_ = RenderedReport{};
    report_.name = title_;
    // With current_ at -1, the first page that arrives is shown; done also relies on it to go to
    // page 0.
    current_ = -1;
    busy_ = true;
    page_->clear();
    refresh();
    QPointer<ReportPreview> self(this);
    const int generation = generation_;
    // The settings are copied into the lambda, so the worker never reads widgets from its own
    // thread.
    const int perSheet = formsPerSheet();
    const bool perPerson = pagePerPerson();
    job_ = std::make_unique<shell::BackgroundJob>(endpoint_,
        [self, generation, perSheet, perPerson, k = kind_, report = FitToSheetPiece(template_, perSheet),
            selection = selection_](
            db::Database& db, const std::atomic<bool>& stop, const shell::BackgroundJob::Progress&) {
            ReportData data;
            LoadReportData(db, k, selection, data);
            RenderOptions options;
            options.today = TodayText();
            options.now = NowText();
            options.stop = &stop;
            options.pagePerGroup = perPerson;
            // Pieces of a sheet show when the sheet is whole: at the end.
            if (perSheet <= 1)
                options.pageDone = [self, generation](int index, const RenderedPage& page) {
                    // The page is posted to the GUI thread. self is a QPointer, so a closed window
                    // is detected there rather than touched.
                    QMetaObject::invokeMethod(
                        self.data(),
                        [self, generation, index, page] {
                            if (self && self->generation_ == generation)
                                self->addPage(index, page);
                        },
                        Qt::QueuedConnection);
                    // Returning true tells the renderer to keep going; stopping goes through
                    // options.stop instead.
                    return true;
                };
            // The result lives in a shared_ptr because the std::function returned below has to be
            // copyable while still carrying the whole report.
            auto rendered = std::make_shared<RenderedReport>(
                ImposeOnSheets(RenderReport(report, data, options), perSheet));
            // The returned function is run later on the GUI thread and hands over the full,
            // imposed report.
            return std::function<void()>([self, generation, rendered] {
                if (self && self->generation_ == generation)
                    self->done(std::move(*rendered));
            });
        });
    // Success never passes through here; it reaches done through the function returned above. Only
    // a non-empty error clears busy_ and emits finished.
    connect(job_.get(), &shell::BackgroundJob::finished, this, [this](const QString& error) {
        if (!error.isEmpty()) {
            busy_ = false;
            refresh();
            QMessageBox::warning(this, windowTitle(), error);
            emit finished();
        }
    });
    // Stop only asks the worker to end; its pages stay until render or done replaces them.
    connect(stop_, &QPushButton::clicked, job_.get(), &shell::BackgroundJob::requestStop);
    job_->start();
}

bool ReportPreview::pagePerPerson() const
{
    return pagePerPerson_->isChecked();
}

void ReportPreview::setPagePerPerson(bool on)
{
    pagePerPerson_->setChecked(on);
}

int ReportPreview::formsPerSheet() const
{
    return perSheet_->currentData().toInt();
}

void ReportPreview::setFormsPerSheet(int perSheet)
{
    // A count not in the list gives -1, which is clamped to index 0. For example, 3 picks the
    // 1-per-sheet item.
    perSheet_->setCurrentIndex(std::max(0, perSheet_->findData(perSheet)));
}

ReportPreview::~ReportPreview()
{
    // The worker posts pages here: it ends before the window goes.
    job_.reset();
}

void ReportPreview::addPage(int index, const RenderedPage& page)
{
    // Only the next page in order is taken. With 3 pages held, index 3 is appended, while a repeat
    // of 2 or a jump to 5 is dropped; nothing is taken once done has run.
    if (!busy_ || index != report_.pages.size())
        return;
    report_.pages.append(page);
    if (current_ < 0)
        showPage(0);
    else
        refresh();
}

void ReportPreview::done(RenderedReport report)
{
    report_ = std::move(report);
    report_.name = title_;
    busy_ = false;
    // current_ is kept where possible. -1 with 10 pages becomes 0; page 7 in a new 4-page report
    // becomes 3; an empty report goes through showPage to -1.
    showPage(std::clamp(current_, 0, std::max(0, pageCount() - 1)));
    emit finished();
}

void ReportPreview::showPage(int index)
{
    if (pageCount() == 0) {
        current_ = -1;
        refresh();
        return;
    }
    current_ = std::clamp(index, 0, pageCount() - 1);
    const RenderedPage& page = report_.pages[current_];
    double zoom = zoom_;
    if (zoom == kFitWidth)
        zoom = std::max(0.1, (scroll_->viewport()->width() - 16) / page.width);
    const double ratio = devicePixelRatioF();
    // Rendering at zoom times the screen's pixel ratio and then tagging the image with that ratio
    // keeps the page sharp on high-density screens. The label is sized in logical pixels.
    QImage image = PageImage(page, zoom * ratio);
    image.setDevicePixelRatio(ratio);
    page_->setPixmap(QPixmap::fromImage(image));
    page_->resize(image.size() / ratio);
    refresh();
}

void ReportPreview::setZoom(double zoom)
{
    zoom_ = zoom;
    showPage(current_);
}

void ReportPreview::refresh()
{
    // While a layout runs, the total ends in an ellipsis (for example "3…") because more pages may
    // come.
    const QString total = busy_ ? QString("%1…").arg(pageCount()) : QString::number(pageCount());
    position_->setText(pageCount() ? QString("صفحه %1 از %2").arg(current_ + 1).arg(total) : "بدون صفحه");
    progress_->setVisible(busy_);
    stop_->setVisible(busy_);
    print_->setEnabled(!busy_ && pageCount() > 0);
    export_->setEnabled(!busy_ && pageCount() > 0);
    mail_->setEnabled(!busy_ && pageCount() > 0 && FindMailHandOff().available());
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report_.name);
    printer.setFullPage(true);
    if (!report_.pages.isEmpty()) {
        const RenderedPage& first = report_.pages.first();
        // The paper size is the first page's size converted from page pixels to millimetres, so
        // every page prints on that size.
        printer.setPageSize(QPageSize(
            QSizeF(first.width / kPixelsPerMm, first.height / kPixelsPerMm), QPageSize::Millimeter));
        printer.setPageOrientation(
            first.width > first.height ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The printer reports page 0 when no range was chosen, meaning all pages. A choice of 2 to 4
    // becomes indices 1 to 3.
    int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int to = printer.toPage() > 0 ? printer.toPage() - 1 : pageCount() - 1;
    QPainter painter(&printer);
    // One page unit is drawn as 1/96 inch on paper; at 1200 dpi, for example, the scale is 12.5.
    const double scale = printer.resolution() / 96.0;
    // The pageCount bound stops an out-of-range end from going past the pages that exist.
    for (int i = from; i <= to && i < pageCount(); ++i) {
        if (i > from)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        PaintPage(painter, report_.pages[i]);
        painter.restore();
    }
}

bool ReportPreview::exportTo(const QString& path)
{
    try {
        ExportReport(report_, path);
        return true;
    } catch (const UserError& e) {
        // Only UserError is caught and shown; any other exception passes on to the caller.
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.fullText()));
        return false;
    }
}

void ReportPreview::chooseExport()
{
    const QStringList filters = {"PDF (*.pdf)", "PNG (*.png)", "Excel (*.xlsx)", "CSV (*.csv)",
        "HTML (*.html)", "متن غني (*.rtf)", "XML (*.xml)", "متن (*.txt)"};
    QString filter = filters.first();
    QString path
        = QFileDialog::getSaveFileName(this, "ذخيره گزارش", report_.name, filters.join(";;"), &filter);
    if (path.isEmpty())
        return;
    // The extension is taken from the chosen filter: "PDF (*.pdf)" gives "pdf)" after "*.", and
    // chopping one character leaves "pdf".
    const QString ext = filter.section("*.", 1).chopped(1);
    // A typed suffix that is already a known export type wins over the filter. For example,
    // "a.xlsx" stays as it is, while "report" becomes "report.pdf".
    if (!ExportExtensions().contains(QFileInfo(path).suffix().toLower()))
        path += "." + ext;
    exportTo(path);
}

} // namespace qelvan::reports::ui

namespace qelvan::reports::ui {

bool ReportPreview::sendByMail()
{
    const MailHandOff handOff = FindMailHandOff();
    // Also guards direct calls made while the button is disabled.
    if (!handOff.available() || busy_ || pageCount() == 0)
        return false; // the command is off, and its tip says why
    // The mail program may read the attachment only when the message is
    // sent: the file stays until the program ends, readable by its owner.
    static QTemporaryDir folder(QDir(QDir::tempPath()).filePath("qelvan-mail-XXXXXX"));
    QString error;
    if (!folder.isValid()) {
        error = "پوشه موقت ساخته نشد: " + folder.errorString();
    } else {
        const QString path = folder.filePath(
            QString("%1-%2.pdf").arg(report_.name, QDateTime::currentDateTime().toString("HHmmss")));
        // exportTo has already shown its own message, so no second warning is given.
        if (!exportTo(path))
            return false;
        if (HandToMail(handOff, windowTitle(), path, &error))
            return true;
    }
    QMessageBox::warning(this, windowTitle(), error);
    return false;
}

} // namespace qelvan::reports::ui
