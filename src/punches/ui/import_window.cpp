/*
 * Reads a terminal's punch log file and stores its punches. The user picks a device type and a
 * file, and "Show" reads the file on a background job into rows_, the refused lines and a table
 * from personnel code to name; the model shows the rows with the chosen date range. "Insert"
 * passes the rows, the range and the duplicate window to StorePunches on another background job,
 * whose two progress callbacks drive the two bars, and a click on either bar asks the running job
 * to stop. Storing is refused until a Show has finished since the path last changed, and the path,
 * type, window and dates are written to the settings file after a store.
 */
#include "punches/ui/import_window.h"
#include "punches/ui/punch_list_model.h"
#include "punches/ui/stop_on_click.h"

#include "core/clock_time.h"
#include "core/user_error.h"
#include "db/database.h"
#include "forms/jalali_date_edit.h"
#include "shell/app_settings.h"
#include "shell/background_job.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace qelvan::punches::ui {

namespace {

// Group in the import settings file that holds this window's values.
constexpr const char* kSection = "IOFileRecordForm";
constexpr const char* kStopHint = "براي توقف عمليات کليک کنيد";

// Both bars run from 0 to 100 and tell the user that a click stops the work.
QProgressBar* progressBar(const QString& name, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setToolTip(kStopHint);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

} // namespace

ImportWindow::ImportWindow(db::Database& db, const MarkerCards& markers, QWidget* parent)
    : QWidget(parent)
    , db_(db)
    , markers_(markers)
{
    setObjectName("TIOFileRecordForm");
    setWindowTitle("عمليات فايل");
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);

    auto* source = new QFormLayout;
    terminals_ = new QComboBox(this);
    terminals_->setObjectName("cmbDevice");
    terminals_->setMinimumWidth(220);
    source->addRow("نوع دستگاه :", terminals_);
    auto* pathRow = new QHBoxLayout;
    path_ = new QLineEdit(this);
    path_->setObjectName("edtFilePath");
    path_->setLayoutDirection(Qt::LeftToRight);
    auto* browse = new QToolButton(this);
    browse->setObjectName("btnBrowse");
    browse->setText("...");
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(browse);
    source->addRow("مسير فايل :", pathRow);
    layout->addLayout(source);

    auto* options = new QHBoxLayout;
    auto* range = new QGroupBox(" محدوده تاريخ ", this);
    auto* rangeForm = new QFormLayout(range);
    from_ = new forms::JalaliDateEdit(range);
    from_->setObjectName("edtFD");
    to_ = new forms::JalaliDateEdit(range);
    to_->setObjectName("edtTD");
    rangeForm->addRow("از :", from_);
    rangeForm->addRow("تا :", to_);
    options->addWidget(range);
    auto* duplicates = new QGroupBox(" حذف رکورد تکراري ", this);
    auto* duplicatesForm = new QFormLayout(duplicates);
    window_ = new QLineEdit(duplicates);
    window_->setObjectName("edtFloatTime");
    window_->setInputMask("99:99");
    window_->setLayoutDirection(Qt::LeftToRight);
    window_->setMaximumWidth(80);
    duplicatesForm->addRow("محدوده زمان :", window_);
    options->addWidget(duplicates);
    auto* buttons = new QVBoxLayout;
    show_ = new QPushButton("نمايش اطلاعات", this);
    show_->setObjectName("btnShow");
    save_ = new QPushButton("درج در پايگاه داده", this);
    save_->setObjectName("btnSave");
    buttons->addWidget(show_);
    buttons->addWidget(save_);
    buttons->addStretch();
    options->addLayout(buttons);
    options->addStretch();
    layout->addLayout(options);

    using Column = PunchListModel::Column;
    // Column and header pairs: which PunchListModel columns are shown and in what order.
    model_ = new PunchListModel(
        {{Column::Terminal, "شماره دستگاه"}, {Column::Kind, "حالت تردد"}, {Column::Date, "تاريخ"},
            {Column::Time, "ساعت"}, {Column::Name, "نام و نام خانوادگي"}, {Column::Card, "شماره کارت"}},
        this);
    grid_ = new QTableView(this);
    grid_->setObjectName("cxGrid1");
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid_, 1);

    storeBar_ = progressBar("pbStore", this);
    passBar_ = progressBar("pbPass", this);
    // A click on either bar requests a stop of the job that is running.
    new StopOnClick(storeBar_, [this] { stop(); });
    new StopOnClick(passBar_, [this] { stop(); });
    summary_ = new QLabel(this);
    summary_->setObjectName("lblSummary");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(summary_, 1);
    bottom->addWidget(storeBar_);
    bottom->addWidget(passBar_);
    layout->addLayout(bottom);

    connect(browse, &QToolButton::clicked, this, &ImportWindow::browse);
    connect(show_, &QPushButton::clicked, this, &ImportWindow::load);
    connect(save_, &QPushButton::clicked, this, &ImportWindow::store);
    // A new path discards what was read: rows and refusals go, and storing stays refused until
    // Show reads again.
    connect(path_, &QLineEdit::textChanged, this, [this] {
        rows_.clear();
        refused_.clear();
        loadedOnce_ = false;
        showRows();
    });
    // Any edit of either date updates the range at once.
    connect(from_, &QLineEdit::textChanged, this, &ImportWindow::applyRange);
    connect(to_, &QLineEdit::textChanged, this, &ImportWindow::applyRange);

    try {
        QSqlQuery q = db_.prepare("SELECT DEVICENAME, DEVICETYPE FROM iodevice ORDER BY DEVICEID");
        db::Database::run(q);
        // The shown text is the device name; the item data is the device type, which
        // chooseTerminal and layoutType use.
        while (q.next())
            terminals_->addItem(q.value(0).toString(), q.value(1).toString());
        // A file can be read before its terminal is registered: every readable model follows.
        for (const std::string_view type : ReadableDeviceTypes()) {
            // A readable type is added only when no registered device already has it, shown as
            // "مدل " followed by the type.
            const QString name = QString::fromLatin1(type.data(), qsizetype(type.size()));
            if (terminals_->findData(name) < 0)
                terminals_->addItem("مدل " + name, name);
        }
    } catch (const UserError& e) {
        // The readable types loop sits in the same try, so when the device query fails none of
        // them are added.
        showMessage(QString::fromStdString(e.fullText()));
    }
    readSettings();
    showRows();
    resize(1000, 640);
}

ImportWindow::~ImportWindow()
{
    delete job_;
}

void ImportWindow::readSettings()
{
    QSettings ini(shell::SettingsFilePath(kImportSettingsFile), QSettings::IniFormat);
    ini.beginGroup(kSection);
    path_->setText(ini.value("FilePath").toString());
    // A saved type that is no longer listed leaves the current choice as it is.
    chooseTerminal(ini.value("DeviceType").toString());
    const QString window = ini.value("edtFloatTime").toString();
    // The saved window must parse strictly; unreadable, missing or zero gives "00:01", otherwise
    // the minutes are written back in TimeText form.
    const auto minutes = ReadTimeStrict(window.toStdString());
    window_->setText(!minutes || *minutes == 0 ? "00:01" : QString::fromStdString(TimeText(*minutes)));
    from_->setMaskedText(ini.value("edtFD").toString());
    to_->setMaskedText(ini.value("edtTD").toString());
}

// What was used last is offered next time.
void ImportWindow::writeSettings() const
{
    QSettings ini(shell::SettingsFilePath(kImportSettingsFile), QSettings::IniFormat);
    ini.beginGroup(kSection);
    ini.setValue("FilePath", path_->text());
    // The device type is stored, not the device name.
    ini.setValue("DeviceType", layoutType());
    ini.setValue("edtFloatTime", window_->text());
    ini.setValue("edtFD", from_->maskedText());
    ini.setValue("edtTD", to_->maskedText());
}

bool ImportWindow::chooseTerminal(const QString& deviceType)
{
    const int at = terminals_->findData(deviceType);
    if (at >= 0)
        terminals_->setCurrentIndex(at);
    return at >= 0;
}

QString ImportWindow::layoutType() const
{
    // Empty when the list has no entries.
    return terminals_->currentIndex() < 0 ? QString() : terminals_->currentData().toString();
}

void ImportWindow::browse()
{
    // The dialog opens in the folder of the current path, or in its default place when the path is
    // empty.
    const QString start = path_->text().isEmpty() ? QString() : QFileInfo(path_->text()).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, "انتخاب فايل تخليه", start);
    if (!chosen.isEmpty())
        path_->setText(chosen);
}

bool ImportWindow::busy() const
{
    return job_ && job_->running();
}

void ImportWindow::load()
{
    // A running job blocks a new read.
    if (busy())
        return;
    // Earlier results are dropped before any check, so a missing file or an unreadable type leaves
    // an empty grid and emits loaded(0).
    rows_.clear();
    refused_.clear();
    loadedOnce_ = false;
    showRows();
    const QString path = path_->text();
    if (!QFileInfo::exists(path)) {
        summary_->setText("فايل پيدا نشد");
        emit loaded(0);
        return;
    }
    const LogLayout layout = LayoutForDeviceType(layoutType().toStdString());
    // None means the chosen device type has no log reader.
    if (layout == LogLayout::None) {
        summary_->setText("فايل اين نوع دستگاه قابل خواندن نيست");
        emit loaded(0);
        return;
    }
    struct Read {
        LogReadResult log;
        QHash<QString, QString> names;
    };
    // The worker fills a local Read and returns a function that copies it into this shared one;
    // the finished handler then moves rows and names out of it.
    auto read = std::make_shared<Read>();
    // Copied so the worker never reads markers_.
    const MarkerCards markers = markers_;
    delete job_;
    job_ = new shell::BackgroundJob(
        db_.endpoint(),
        [path, layout, markers, read](db::Database& db, const std::atomic<bool>&, const auto&) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw UserError("فايل تخليه خوانده نشد", (path + ": " + file.errorString()).toStdString());
            // The whole file is read into memory and parsed as one view.
            const QByteArray content = file.readAll();
            Read result;
            result.log = ReadLog(std::string_view(content.constData(), content.size()), layout, markers);
            QSqlQuery q
                = db.prepare("SELECT PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES FROM IOPERSONELS");
            db::Database::run(q);
            while (q.next())
                result.names.insert(
                    q.value(0).toString(), (q.value(1).toString() + " " + q.value(2).toString()).trimmed());
            return std::function<void()>([read, result = std::move(result)] { *read = result; });
        },
        this);
    connect(job_, &shell::BackgroundJob::finished, this, [this, read](const QString& error) {
        // Undoes the busy indicator set before the job started.
        storeBar_->setRange(0, 100);
        show_->setEnabled(true);
        save_->setEnabled(true);
        if (!error.isEmpty()) {
            showMessage(error);
            emit loaded(0);
            return;
        }
        rows_ = std::move(read->log.rows);
        refused_ = std::move(read->log.refused);
        model_->setNames(std::move(read->names));
        loadedOnce_ = true;
        showRows();
        summary_->setText(QString("خوانده شده: %1، سطر رد شده: %2").arg(rows_.size()).arg(refused_.size()));
        // The summary counts everything read, while the emitted count is the model's row count,
        // not rows_.size().
        emit loaded(shownRows());
    });
    // A range of 0 to 0 makes QProgressBar show a busy indicator.
    storeBar_->setRange(0, 0); // reading: no steps to count
    show_->setEnabled(false);
    save_->setEnabled(false);
    job_->start();
}

void ImportWindow::applyRange()
{
    // A dayNumber of 0 means that date box gives no day.
    if (from_->dayNumber() == 0 || to_->dayNumber() == 0)
        return; // an emptied box keeps the last range
    // The same range goes to the model and to the next store request.
    range_ = calc::DayRange{from_->dayNumber(), to_->dayNumber()};
    model_->setRange(range_);
}

int ImportWindow::shownRows() const
{
    return model_->rowCount();
}

void ImportWindow::showRows()
{
    model_->setPunches(rows_);
}

void ImportWindow::store()
{
    // loadedOnce_ is set only by a Show that finished without error, and is cleared by a path
    // change or a new Show.
    if (busy() || !loadedOnce_)
        return;
    const std::optional<int> window = ReadDuplicateWindow(window_->text().toStdString());
    // An unparsable window is reported with the typed text and nothing is stored.
    if (!window) {
        showMessage(QString(kWrongDuplicateWindowMessage) + ": " + window_->text());
        return;
    }
    // One copy of the rows for the job, shared rather than copied again
    // with the job's function.
    auto request = std::make_shared<StoreRequest>();
    // All rows as read; the range is sent alongside them.
    request->punches = rows_;
    request->range = range_;
    request->duplicateWindow = *window;
    auto result = std::make_shared<StoreResult>();
    delete job_;
    job_ = new shell::BackgroundJob(
        db_.endpoint(),
        [request, result](db::Database& db, const std::atomic<bool>& stop, const auto& progress) {
            auto percent = [](int64_t done, int64_t total) {
                // E.g. 37 of 200 done gives 18; a total of 0 is taken as 1, so the division never
                // fails.
                return static_cast<int>(done * 100 / std::max<int64_t>(total, 1));
            };
            const StoreResult stored = StorePunches(
                db, *request, stop, [&](int64_t done, int64_t total) { progress(percent(done, total), "1"); },
                [&](int64_t done, int64_t total) { progress(percent(done, total), "2"); });
            // This function fills result before finished is signalled, so the finished handler
            // reads the stored counts.
            return std::function<void()>([result, stored] { *result = stored; });
        },
        this);
    connect(job_, &shell::BackgroundJob::progressed, this,
        [this](int percent, const QString& bar) { (bar == "2" ? passBar_ : storeBar_)->setValue(percent); });
    connect(job_, &shell::BackgroundJob::finished, this, [this, result](const QString& error) {
        show_->setEnabled(true);
        save_->setEnabled(true);
        if (!error.isEmpty()) {
            showMessage(error);
            return;
        }
        result_ = *result;
        // The refused total adds the lines rejected while reading to the punches StorePunches
        // reports as failed.
        const int refused = static_cast<int>(refused_.size()) + result_.failed;
        QString text = QString("ثبت شده: %1، تکراري: %2، رد شده: %3")
                           .arg(result_.stored)
                           .arg(result_.duplicates)
                           .arg(refused);
        // The hourly leave and mission counts appear only when the second pass ran.
        if (result_.passRan)
            text += QString("، مرخصي ساعتي: %1، ماموريت ساعتي: %2")
                        .arg(result_.pass.leaves)
                        .arg(result_.pass.missions);
        summary_->setText(result_.stopped ? QString(kStoppedMessage) : text);
        // Settings are saved only after a store that ended without error, whether or not it was
        // stopped.
        writeSettings();
        showMessage(result_.stopped ? kStoppedMessage : kStoredMessage);
        emit stored(result_.stored, result_.duplicates, refused);
    });
    // Both bars reset so the new run starts from 0.
    storeBar_->setValue(0);
    passBar_->setValue(0);
    show_->setEnabled(false);
    save_->setEnabled(false);
    job_->start();
}

void ImportWindow::stop()
{
    // Asks the current job, of either kind, to stop; whether it stops is up to that job's
    // function.
    if (job_)
        job_->requestStop();
}

void ImportWindow::showMessage(const QString& text)
{
    emit messageShown(text);
    // The signal always fires; the message box is skipped when the quietMessages property is true.
    if (!property("quietMessages").toBool())
        QMessageBox::information(this, windowTitle(), text);
}

} // namespace qelvan::punches::ui
