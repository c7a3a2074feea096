/*
 * A dialog working on the terminal the connection window has already opened: it downloads new or
 * all punches into a list, sends personnel names to the terminal, exports the list as text and
 * stores it in the database. Each long step is posted to the shared OpenConnection's worker; a
 * shared object carries the result back, and the reply shows it on this window's thread. Each
 * action returns at once while the worker is busy, and the stop button sets the flag the jobs
 * watch. download_ holds the last list and whether it came complete, which decides whether store
 * saves it.
 */
#include "terminals/ui/download_window.h"

#include "core/user_error.h"
#include "db/database.h"
#include "exports/ui/export_commands.h"
#include "forms/command_registry.h"
#include "forms/jalali_date_edit.h"
#include "punches/marker_cards.h"
#include "punches/punch_records.h"
#include "punches/ui/punch_list_model.h"
#include "terminals/terminal_registry.h"
#include "terminals/ui/connection_window.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qelvan::terminals::ui {

DownloadWindow::DownloadWindow(db::Database& db, OpenConnection& connection, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , connection_(connection)
{
    setObjectName("TfrmConnectionIOData");
    setWindowTitle("دريافت اطلاعات تردد از دستگاه حضور و غياب");
    setLayoutDirection(Qt::RightToLeft);
    resize(820, 560);

    new_ = new QPushButton("دريافت آخرين ترددها");
    new_->setObjectName("BtnNew");
    all_ = new QPushButton("دريافت کليه ترددها");
    all_->setObjectName("BtnAll");
    names_ = new QPushButton("انتقال اسامي پرسنل به دستگاه");
    names_->setObjectName("BtnNames");
    export_ = new QPushButton("تهيه فايل خروجي");
    export_->setObjectName("BtnExport");
    save_ = new QPushButton("درج در پايگاه داده");
    save_->setObjectName("btnSave");
    stop_ = new QPushButton("توقف");
    stop_->setObjectName("BtnStop");
    partial_ = new QCheckBox("ثبت ترددهاي خوانده شده با وجود خطا");
    partial_->setObjectName("ChkStorePartial");
    // Shown only after a download ends incomplete with some rows read.
    partial_->setVisible(false);

    from_ = new forms::JalaliDateEdit;
    from_->setObjectName("EdtFromDate");
    to_ = new forms::JalaliDateEdit;
    to_->setObjectName("EdtToDate");
    // Read by ReadDuplicateWindow when storing; text it refuses stops the store.
    window_ = new QLineEdit("00:01");
    window_->setObjectName("EdtDuplicate");
    window_->setLayoutDirection(Qt::LeftToRight);
    window_->setInputMask("99:99");
    window_->setMaximumWidth(70);

    auto* buttons = new QGridLayout;
    buttons->addWidget(new_, 0, 0);
    buttons->addWidget(all_, 0, 1);
    buttons->addWidget(names_, 0, 2);
    buttons->addWidget(export_, 0, 3);
    buttons->addWidget(new QLabel("از تاريخ"), 1, 0);
    buttons->addWidget(from_, 1, 1);
    buttons->addWidget(new QLabel("تا تاريخ"), 1, 2);
    buttons->addWidget(to_, 1, 3);
    buttons->addWidget(new QLabel("محدوده زمان تکراري"), 2, 0);
    buttons->addWidget(window_, 2, 1);
    buttons->addWidget(save_, 2, 2);
    buttons->addWidget(stop_, 2, 3);

    using Column = punches::ui::PunchListModel::Column;
    model_ = new punches::ui::PunchListModel(
        {{Column::Card, "شماره کارت"}, {Column::Name, "نام و نام خانوادگي"}, {Column::Date, "تاريخ"},
            {Column::Time, "ساعت"}, {Column::Kind, "نوع"}},
        this);
    grid_ = new QTableView;
    grid_->setObjectName("cxGrid1");
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();

    progress_ = new QProgressBar;
    progress_->setObjectName("ProgressBar1");
    progress_->setValue(0);
    status_ = new QLabel;
    status_->setObjectName("LblStatus");
    status_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(partial_);
    layout->addWidget(grid_, 1);
    layout->addWidget(progress_);
    layout->addWidget(status_);

    connect(new_, &QPushButton::clicked, this, &DownloadWindow::downloadNew);
    connect(all_, &QPushButton::clicked, this, &DownloadWindow::downloadAll);
    connect(names_, &QPushButton::clicked, this, &DownloadWindow::sendNames);
    connect(save_, &QPushButton::clicked, this, &DownloadWindow::store);
    connect(export_, &QPushButton::clicked, this, &DownloadWindow::exportList);
    connect(stop_, &QPushButton::clicked, this, &DownloadWindow::stop);
    setWorking(false);
}

bool DownloadWindow::busy() const
{
    return connection_.worker.busy();
}

void DownloadWindow::setWorking(bool working)
{
    for (QPushButton* b : {new_, all_, names_, save_, export_})
        b->setEnabled(!working);
    // Save also needs rows, so it stays disabled after an empty download, overriding the loop
    // above.
    save_->setEnabled(!working && !download_.rows.empty());
    // Stop is the only button usable while working.
    stop_->setEnabled(working);
}

// The list as it stands, in the punch text file's layout.
void DownloadWindow::exportList()
{
    // Exports whatever download_ holds, complete or not, on this thread; the save dialog and the
    // message box are handed to ExportPunchList as callbacks.
    if (busy())
        return;
    QList<exports::PunchItem> items;
    items.reserve(static_cast<qsizetype>(download_.rows.size()));
    for (const punches::Punch& p : download_.rows)
        items.append({QString::fromStdString(p.card), QString::fromStdString(p.dateText()),
            QString::fromStdString(p.timeText()), p.dateTime(), punches::StoredKind(p.kind)});
    exports::ui::ExportPunchList(
        db_, items, [this] { return QFileDialog::getSaveFileName(this, "تهيه فايل خروجي", {}, "*.txt"); },
        [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); });
}

void DownloadWindow::showRows()
{
    model_->setPunches(download_.rows);
    // Selects the first row so the grid has a current index.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

void DownloadWindow::download(bool all)
{
    if (busy())
        return;
    std::string since;
    try {
        // A full download ignores the marker; a new one starts from LastPunchOf, which is empty
        // before the first download and then reads everything. A database error ends here, before
        // any job is posted.
        since = all ? std::string() : LastPunchOf(db_, connection_.terminal.id);
    } catch (const UserError& e) {
        status_->setText(QString::fromStdString(e.fullText()));
        return;
    }
    setWorking(true);
    // Cleared each time, so consent to store one partial list never carries over to the next.
    partial_->setChecked(false);
    partial_->setVisible(false);
    status_->setText("در حال دريافت ترددها");
    progress_->setValue(0);
    // Cleared so a stop pressed during an earlier job does not end this one at once.
    connection_.worker.stop = false;
    auto result = std::make_shared<DownloadResult>();
    OpenConnection* open = &connection_;
    // Marker cards are read on the window's thread and copied into the job.
    const punches::MarkerCards markers = punches::ReadMarkerCards();
    // Held by QPointer, so a progress update arriving after the bar is gone does nothing.
    QPointer<QProgressBar> bar(progress_);
    open->worker.post(
        [open, all, since, markers, result, bar] {
            // Without a driver the job returns at once with only the error set.
            if (!open->driver) {
                result->error = "ارتباط با دستگاه برقرار نيست";
                return;
            }
            DriverOptions options = open->driver->options();
            options.progress = [bar](int64_t done, int64_t total) {
                // Integer percent with the total floored at 1: 37 of 200 gives 18, and a total of
                // 0 gives 0 rather than a division by zero.
                const int percent = static_cast<int>(done * 100 / std::max<int64_t>(total, 1));
                // The callback runs on the worker's thread, so the bar is set by a queued call on
                // its own thread.
                QMetaObject::invokeMethod(
                    bar,
                    [bar, percent] {
                        if (bar)
                            bar->setValue(percent);
                    },
                    Qt::QueuedConnection);
            };
            open->driver->setOptions(options);
            *result = DownloadPunches(*open->driver, all, since, markers);
            // The callback is removed afterwards so later jobs on this driver do not write to this
            // bar.
            options.progress = {};
            open->driver->setOptions(options);
        },
        this,
        [this, result] {
            // The whole result, error state included, replaces the previous list.
            download_ = std::move(*result);
            showRows();
            // Set to 100 even after a failed or stopped download.
            progress_->setValue(100);
            if (download_.complete) {
                status_->setText(
                    QString("%1 تردد دريافت شد. %2").arg(download_.read).arg(download_.enableStatus));
            } else {
                // A half list must not pass for the whole: say so, and store
                // it only when the user asks.
                status_->setText(QString("دريافت ترددها کامل نشد: %1؛ %2 تردد خوانده شد")
                                     .arg(download_.error)
                                     .arg(download_.read));
                partial_->setVisible(!download_.rows.empty());
            }
            // The refused count and sample are added under either message.
            if (download_.refused > 0)
                status_->setText(
                    status_->text() + "\n" + RefusedText(download_.refused, download_.refusedSample));
            // Cards of nobody are stored too: said before the clerk stores them.
            try {
                // Names are fetched after the download for the grid and to list cards with no
                // owner; a database error here is added to the status without undoing the
                // download.
                const QHash<QString, QString> names = punches::NamesByCard(db_);
                model_->setNames(names);
                const QString unowned = punches::UnownedCardsText(download_.rows, names);
                if (!unowned.isEmpty())
                    status_->setText(status_->text() + "\n" + unowned);
            } catch (const UserError& e) {
                status_->setText(status_->text() + "\n" + QString::fromStdString(e.fullText()));
            }
            setWorking(false);
            emit finished();
        });
}

void DownloadWindow::sendNames()
{
    if (busy())
        return;
    setWorking(true);
    status_->setText("در حال ارسال نام پرسنل");
    connection_.worker.stop = false;
    auto result = std::make_shared<NamesResult>();
    OpenConnection* open = &connection_;
    db::Database* db = &db_;
    open->worker.post(
        [open, db, result] {
            try {
                // The job opens its own database connection instead of using the window's one from
                // the worker's thread; the stop flag lets the user end the send midway.
                db::Database local = db->openAnother();
                *result = SendNames(local, *open->driver, open->worker.stop);
            } catch (const UserError& e) {
                result->error = QString::fromStdString(e.fullText());
            }
        },
        this,
        [this, result] {
            // The sent count is shown even when an error came too.
            status_->setText(QString("نام %1 نفر به دستگاه فرستاده شد").arg(result->sent)
                + (result->error.isEmpty() ? QString() : "\n" + result->error));
            setWorking(false);
            emit finished();
        });
}

void DownloadWindow::store()
{
    if (busy() || download_.rows.empty())
        return;
    // An incomplete download is stored only with the partial box checked.
    if (!download_.complete && !partial_->isChecked()) {
        status_->setText("دريافت کامل نشده است؛ براي ثبت ترددهاي خوانده شده گزينه ثبت را علامت بزنيد");
        return;
    }
    // Bad duplicate-window text stops the store here, before any job is posted.
    const std::optional<int> window = punches::ReadDuplicateWindow(window_->text().toStdString());
    if (!window) {
        status_->setText(QString(punches::kWrongDuplicateWindowMessage) + ": " + window_->text());
        return;
    }
    punches::StoreRequest request;
    request.punches = download_.rows;
    // A range is used when both boxes hold a date.
    if (from_->dayNumber() != 0 && to_->dayNumber() != 0)
        request.range = calc::DayRange{from_->dayNumber(), to_->dayNumber()};
    request.duplicateWindow = *window;
    setWorking(true);
    status_->setText("در حال ثبت ترددها");
    connection_.worker.stop = false;
    auto result = std::make_shared<punches::StoreResult>();
    auto failure = std::make_shared<QString>();
    OpenConnection* open = &connection_;
    db::Database* db = &db_;
    const int deviceId = connection_.terminal.id;
    // The last punch goes with the request so StoreDownload can move the device's marker; every
    // value is copied so the job reads nothing of the window.
    const std::string last = download_.lastPunch;
    QPointer<QProgressBar> bar(progress_);
    open->worker.post(
        [open, db, result, failure, request, deviceId, last, bar] {
            try {
                // Its own connection, as in sendNames.
                db::Database local = db->openAnother();
                *result = StoreDownload(
                    local, deviceId, request, last, open->worker.stop, [bar](int64_t done, int64_t total) {
                        const int percent = static_cast<int>(done * 100 / std::max<int64_t>(total, 1));
                        QMetaObject::invokeMethod(
                            bar,
                            [bar, percent] {
                                if (bar)
                                    bar->setValue(percent);
                            },
                            Qt::QueuedConnection);
                    });
            } catch (const UserError& e) {
                *failure = QString::fromStdString(e.fullText());
            }
        },
        this,
        [this, result, failure] {
            // A thrown UserError takes precedence, then a stop; otherwise the counts of stored,
            // duplicate and failed punches are shown.
            stored_ = *result;
            if (!failure->isEmpty())
                status_->setText(*failure);
            else if (stored_.stopped)
                status_->setText(punches::kStoppedMessage);
            else
                status_->setText(QString("ثبت شده: %1، تکراري: %2، ثبت نشده: %3. %4")
                                     .arg(stored_.stored)
                                     .arg(stored_.duplicates)
                                     .arg(stored_.failed)
                                     .arg(punches::kStoredMessage));
            setWorking(false);
            emit finished();
        });
}

void DownloadWindow::stop()
{
    // Only sets the flag; the running job ends when the driver or the store next reads it, and its
    // reply then re-enables the buttons.
    connection_.worker.stop = true;
}

} // namespace qelvan::terminals::ui
