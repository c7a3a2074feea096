#pragma once

#include "calc/work_selection.h"
#include "db/endpoint.h"
#include "reports/report_catalogue.h"
#include "reports/report_engine.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace qelvan::shell {
class BackgroundJob;
}

namespace qelvan::reports::ui {

// The pages of a report: page by page with zoom, printing through the
// system's dialog, export to PDF, PNG, xlsx, CSV, HTML, rich text, XML and
// text, and the PDF handed to the user's mail program where the desktop
// offers a way. A report is read and laid out on a worker thread with a
// connection of its own; the first page shows as soon as it is ready and the
// work can be stopped. Each person can start a new page, and a small form
// (the slip) can print 2 or 4 to an A4 sheet: either choice lays it out anew.
class ReportPreview : public QWidget {
    Q_OBJECT

public:
    // Reads the data of `kind` over the selection and lays `report` out.
    ReportPreview(const db::Endpoint& endpoint, const ReportKind& kind, ReportTemplate report,
        const calc::WorkSelection& selection, QWidget* parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const { return static_cast<int>(report_.pages.size()); }
    int currentPage() const { return current_; }
    bool busy() const { return busy_; }
    const RenderedReport& report() const { return report_; }
    void showPage(int index);
    void setZoom(double zoom);

    void print();
    // Writes the export the file's extension names; a message on failure.
    bool exportTo(const QString& path);
    // The pages as a PDF in a folder of this run, handed to the mail program.
    bool sendByMail();

    bool pagePerPerson() const;
    void setPagePerPerson(bool on);
    int formsPerSheet() const;
    void setFormsPerSheet(int perSheet);

signals:
    void finished();

private:
    void render();
    void addPage(int index, const RenderedPage& page);
    void done(RenderedReport report);
    void refresh();
    void chooseExport();

    db::Endpoint endpoint_;
    ReportKind kind_;
    ReportTemplate template_;
    calc::WorkSelection selection_;
    RenderedReport report_;
    QString title_; // its name in files: the Persian title and the period
    std::unique_ptr<shell::BackgroundJob> job_;
    int generation_ = 0; // pages of an earlier layout are dropped
    int current_ = -1;
    double zoom_ = 1;
    bool busy_ = false;
    QScrollArea* scroll_ = nullptr;
    QLabel* page_ = nullptr;
    QLabel* position_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* stop_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* export_ = nullptr;
    QToolButton* mail_ = nullptr;
    QCheckBox* pagePerPerson_ = nullptr;
    QComboBox* perSheet_ = nullptr;
};

} // namespace qelvan::reports::ui
