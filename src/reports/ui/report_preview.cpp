#include "reports/ui/report_preview.h"

#include "core/user_error.h"
#include "db/database.h"
#include "reports/print/report_painter.h"
#include "shell/background_job.h"

#include <QComboBox>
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
#include <QToolButton>
#include <QVBoxLayout>

namespace qelvan::reports::ui {

namespace {

constexpr double kFitWidth = 0;

QToolButton* tool(const QString& text, const QString& name, QWidget* parent)
{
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
    zoomBox_->addItem("عرض صفحه", kFitWidth);
    for (int percent : {50, 75, 100, 125, 150, 200})
        zoomBox_->addItem(QString("%1%").arg(percent), percent / 100.0);
    zoomBox_->setCurrentIndex(3);
    print_ = tool("چاپ", "BtnPrint", this);
    export_ = tool("ذخيره به صورت…", "BtnExport", this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(160);
    stop_ = new QPushButton("توقف", this);
    stop_->setObjectName("BtnStop");
    for (QWidget* w :
        std::initializer_list<QWidget*>{first, previous, position_, next, last, zoomBox_, print_, export_})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(progress_);
    bar->addWidget(stop_);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    page_ = new QLabel;
    page_->setLayoutDirection(Qt::LeftToRight);
    scroll_->setWidget(page_);
    scroll_->setWidgetResizable(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(previous, &QToolButton::clicked, this, [this] { showPage(current_ - 1); });
    connect(next, &QToolButton::clicked, this, [this] { showPage(current_ + 1); });
    connect(last, &QToolButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
        [this] { setZoom(zoomBox_->currentData().toDouble()); });
    connect(print_, &QToolButton::clicked, this, &ReportPreview::print);
    connect(export_, &QToolButton::clicked, this, &ReportPreview::chooseExport);

    busy_ = true;
    refresh();
    QPointer<ReportPreview> self(this);
    const ReportKind k = kind;
    job_ = std::make_unique<shell::BackgroundJob>(endpoint,
        [self, k, report = std::move(report), selection](
            db::Database& db, const std::atomic<bool>& stop, const shell::BackgroundJob::Progress&) {
            ReportData data;
            LoadReportData(db, k, selection, data);
            RenderOptions options;
            options.today = TodayText();
            options.now = NowText();
            options.stop = &stop;
            options.pageDone = [self](int index, const RenderedPage& page) {
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, index, page] {
                        if (self)
                            self->addPage(index, page);
                    },
                    Qt::QueuedConnection);
                return true;
            };
            auto rendered = std::make_shared<RenderedReport>(RenderReport(report, data, options));
            return std::function<void()>([self, rendered] {
                if (self)
                    self->done(std::move(*rendered));
            });
        });
    connect(job_.get(), &shell::BackgroundJob::finished, this, [this](const QString& error) {
        if (!error.isEmpty()) {
            busy_ = false;
            refresh();
            QMessageBox::warning(this, windowTitle(), error);
            emit finished();
        }
    });
    connect(stop_, &QPushButton::clicked, job_.get(), &shell::BackgroundJob::requestStop);
    job_->start();
}

ReportPreview::~ReportPreview()
{
    // The worker posts pages here: it ends before the window goes.
    job_.reset();
}

void ReportPreview::addPage(int index, const RenderedPage& page)
{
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
    const QString total = busy_ ? QString("%1…").arg(pageCount()) : QString::number(pageCount());
    position_->setText(pageCount() ? QString("صفحه %1 از %2").arg(current_ + 1).arg(total) : "بدون صفحه");
    progress_->setVisible(busy_);
    stop_->setVisible(busy_);
    print_->setEnabled(!busy_ && pageCount() > 0);
    export_->setEnabled(!busy_ && pageCount() > 0);
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report_.name);
    printer.setFullPage(true);
    if (!report_.pages.isEmpty()) {
        const RenderedPage& first = report_.pages.first();
        printer.setPageSize(QPageSize(
            QSizeF(first.width / kPixelsPerMm, first.height / kPixelsPerMm), QPageSize::Millimeter));
        printer.setPageOrientation(
            first.width > first.height ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int to = printer.toPage() > 0 ? printer.toPage() - 1 : pageCount() - 1;
    QPainter painter(&printer);
    const double scale = printer.resolution() / 96.0;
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
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.fullText()));
        return false;
    }
}

void ReportPreview::chooseExport()
{
    const QStringList filters
        = {"PDF (*.pdf)", "PNG (*.png)", "Excel (*.xlsx)", "CSV (*.csv)", "HTML (*.html)", "متن (*.txt)"};
    QString filter = filters.first();
    QString path
        = QFileDialog::getSaveFileName(this, "ذخيره گزارش", report_.name, filters.join(";;"), &filter);
    if (path.isEmpty())
        return;
    const QString ext = filter.section("*.", 1).chopped(1);
    if (!ExportExtensions().contains(QFileInfo(path).suffix().toLower()))
        path += "." + ext;
    exportTo(path);
}

} // namespace qelvan::reports::ui
