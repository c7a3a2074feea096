/*
 * A dialog over the terminal registry: a data-entry window for iodevice rows, plus a side panel
 * with the model's picture, a status line and buttons to connect, open the punch data window and
 * end. Connecting builds a driver for the current row's model and opens it on OpenConnection's
 * worker thread. The reply then runs on the window's thread, sets the status and emits
 * connectFinished. The driver is touched only inside jobs posted to that worker, on disconnect and
 * destruction too. While connected the registry is disabled, so the open row cannot change under
 * the download window, which shares the same OpenConnection.
 */
#include "terminals/ui/connection_window.h"

#include "forms/application_style.h"
#include "forms/data_entry_window.h"
#include "terminals/ui/download_window.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qelvan::terminals::ui {

using forms::FieldDef;
using forms::FieldKind;

namespace {

// Status texts for connecting, for a good connect and for a failed one.
constexpr const char* kConnecting = "در حال ارتباط با دستگاه";
constexpr const char* kNoError = "بدون خطا";
constexpr const char* kCannotConnect = "ارتباط با دستگاه امکانپذير نمي باشد";

// Registry fields in display order; CONNECTIONTYPE's options map index 0 to serial and 1 to
// network, the values TerminalService::check accepts.
forms::FormDef RegistryForm()
{
    forms::FormDef form;
    form.title = "ارتباط با دستگاه حضور و غياب";
    form.listCaption = "ليست دستگاهها";
    form.fields = {
        FieldDef{"DEVICENMBER", "شماره دستگاه", FieldKind::Integer, true},
        FieldDef{"DEVICETYPE", "نوع دستگاه", FieldKind::Text, true, 250},
        FieldDef{"DEVICENAME", "نام دستگاه", FieldKind::Text, true, 250},
        FieldDef{
            "CONNECTIONTYPE", "نوع ارتباط", FieldKind::Options, false, 0, {}, false, {"پورت سريال", "شبکه"}},
        FieldDef{"COMPORT", "COM Port Number", FieldKind::Integer},
        FieldDef{"IPADDRESS", "IP Address", FieldKind::Text, false, 50},
        FieldDef{"PORTNUMBER", "Port Number", FieldKind::Integer},
        // The comm key is a secret: typed masked, never listed.
        FieldDef{"PASSWORD", "Password", FieldKind::Password},
    };
    return form;
}

// Calls back when a box is enabled or disabled by the data-entry window.
class EnabledWatch : public QObject {
public:
    // Parented to the watched widget, so it is deleted along with that widget.
    EnabledWatch(QWidget* watched, std::function<void()> changed)
        : QObject(watched)
        , changed_(std::move(changed))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            changed_();
        // Every event is passed on; the filter only observes.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> changed_;
};

} // namespace

ConnectionWindow::ConnectionWindow(db::Database& db, DriverEnvironment environment, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , environment_(std::move(environment))
    , open_(std::make_unique<OpenConnection>())
{
    setObjectName("TConnectionFrm");
    setWindowTitle("ارتباط با دستگاه حضور و غياب");
    setLayoutDirection(Qt::RightToLeft);
    resize(860, 480);

    // The registry gets its own TerminalService, so every save goes through its checks.
    registry_ = new forms::DataEntryWindow(std::make_unique<TerminalService>(db), RegistryForm(), this);
    registry_->pages()->setTabText(0, "ليست دستگاهها");
    registry_->pages()->setTabText(1, "مشخصات دستگاه");

    // The model is chosen from the list; the hidden text box keeps the value.
    auto* typeLine = qobject_cast<QLineEdit*>(registry_->editor("DEVICETYPE"));
    typeBox_ = new QComboBox;
    typeBox_->setObjectName("cbDeviceType");
    // Filled from TerminalModels, the same list check accepts, so a model picked here passes that
    // check.
    typeBox_->addItems(TerminalModels());
    if (typeLine) {
        // The combo takes the text box's row in its form layout, in the field role.
        if (auto* form = qobject_cast<QFormLayout*>(typeLine->parentWidget()->layout())) {
            int row = -1;
            QFormLayout::ItemRole role;
            form->getWidgetPosition(typeLine, &row, &role);
            if (row >= 0) {
                form->removeWidget(typeLine);
                form->setWidget(row, QFormLayout::FieldRole, typeBox_);
            }
        }
        typeLine->hide();
        // Keeps the combo's enabled state in step with the hidden box, which the data-entry window
        // still enables and disables by mode.
        new EnabledWatch(typeLine, [this, typeLine] { typeBox_->setEnabled(typeLine->isEnabled()); });
        // Record text to combo: signals are blocked so setting the index fires none of the combo's
        // change signals, and a type not in the list (findText gives -1) leaves the combo blank.
        connect(typeLine, &QLineEdit::textChanged, typeBox_, [this](const QString& text) {
            const QSignalBlocker block(typeBox_);
            typeBox_->setCurrentIndex(typeBox_->findText(text));
        });
        // Only a user's choice writes the model back to the record, shows its picture and replaces
        // the port with that model's default, for example 4370 for T40Face.
        connect(typeBox_, &QComboBox::activated, this, [this, typeLine](int index) {
            const QString model = typeBox_->itemText(index);
            typeLine->setText(model);
            showPicture(model);
            if (auto* port = qobject_cast<QLineEdit*>(registry_->editor("PORTNUMBER")))
                port->setText(QString::number(DefaultPort(model)));
        });
    }
    // Copies the current enabled state, since the watch only fires on later changes.
    typeBox_->setEnabled(registry_->editor("DEVICENAME")->isEnabled());
    if (auto* kind = qobject_cast<QComboBox*>(registry_->editor("CONNECTIONTYPE"))) {
        connect(kind, &QComboBox::currentIndexChanged, this, &ConnectionWindow::useConnectionType);
        // Editing enables every box; the serial or the network group is then
        // narrowed again once all are enabled.
        new EnabledWatch(kind, [this, kind] {
            // Deferred to the event loop so it runs after the data-entry window has enabled the
            // other editors, which would otherwise undo the narrowing.
            QTimer::singleShot(0, this, [this, kind] {
                if (kind->isEnabled())
                    useConnectionType(kind->currentIndex());
            });
        });
    }
    // The picture follows the selected row while browsing.
    connect(registry_->list()->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this] { showPicture(registry_->currentRecord().value("DEVICETYPE").toString()); });

    // Addresses and numbers read left to right, even in a right-to-left window.
    for (const char* column : {"IPADDRESS", "PORTNUMBER", "PASSWORD"}) {
        registry_->editor(column)->setLayoutDirection(Qt::LeftToRight);
        forms::LatinText(registry_->editor(column));
    }

    auto* side = new QWidget;
    side->setObjectName("PanelSide");
    side->setFixedWidth(230);
    auto* sideLayout = new QVBoxLayout(side);
    picture_ = new QLabel;
    picture_->setObjectName("ImgDevice");
    picture_->setFixedSize(200, 200);
    picture_->setFrameShape(QFrame::StyledPanel);
    picture_->setAlignment(Qt::AlignCenter);
    status_ = new QLabel;
    status_->setObjectName("LblStatus");
    status_->setWordWrap(true);
    connect_ = new QPushButton("برقراري ارتباط");
    connect_->setObjectName("BtnConnect");
    data_ = new QPushButton("اطلاعات تردد");
    data_->setObjectName("BtnData");
    end_ = new QPushButton("پايان کار");
    end_->setObjectName("BtnEnd");
    sideLayout->addWidget(picture_, 0, Qt::AlignHCenter);
    sideLayout->addWidget(status_);
    sideLayout->addStretch();
    sideLayout->addWidget(connect_);
    sideLayout->addWidget(data_);
    sideLayout->addWidget(end_);
    connect(connect_, &QPushButton::clicked, this, &ConnectionWindow::connectTerminal);
    connect(data_, &QPushButton::clicked, this, &ConnectionWindow::openPunchData);
    connect(end_, &QPushButton::clicked, this, &ConnectionWindow::disconnectTerminal);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(registry_, 1);
    layout->addWidget(side);
    // Starts disconnected, with only connect usable.
    setConnected(false);
    if (registry_->rowCount() > 0)
        registry_->selectRow(0);
    showPicture(registry_->currentRecord().value("DEVICETYPE").toString());
}

ConnectionWindow::~ConnectionWindow()
{
    // The driver and its socket belong to the worker's thread.
    open_->worker.stop = true;
    open_->worker.runAndWait([this] {
        if (open_->driver)
            open_->driver->close();
        open_->driver.reset();
    });
}

void ConnectionWindow::showPicture(const QString& model)
{
    // The picture is Images/<model>.bmp under the program folder; a missing or unreadable file
    // clears the label.
    const QPixmap picture(QDir(environment_.programDir).filePath("Images/" + model + ".bmp"));
    if (picture.isNull())
        picture_->clear();
    else
        picture_->setPixmap(picture.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ConnectionWindow::useConnectionType(int type)
{
    // Only while editing: in browsing every box stays read-only.
    if (!registry_->editor("CONNECTIONTYPE")->isEnabled())
        return;
    // Network (1) enables IP, port and password and disables the COM port; any other value does
    // the reverse.
    const bool network = type == 1;
    registry_->editor("COMPORT")->setEnabled(!network);
    for (const char* column : {"IPADDRESS", "PORTNUMBER", "PASSWORD"})
        registry_->editor(column)->setEnabled(network);
}

void ConnectionWindow::setConnected(bool connected)
{
    connected_ = connected;
    // While connected, the whole registry is disabled, so neither its rows nor the selection can
    // change.
    registry_->setEnabled(!connected);
    connect_->setEnabled(!connected);
    data_->setEnabled(connected);
    end_->setEnabled(connected);
}

void ConnectionWindow::connectTerminal()
{
    // Ignored while connected, while a job runs, or when there are no rows.
    if (connected_ || busy() || registry_->rowCount() == 0)
        return;
    // A row being edited is saved first; if the save is refused, nothing connects.
    if (registry_->mode() != forms::DataEntryWindow::Browsing && !registry_->post())
        return;
    const Terminal terminal = TerminalFromRecord(registry_->currentRecord());
    // The chooser picks the driver kind from the model text; currentDriver reports it afterwards.
    const DriverKind kind = chooser_.choose(terminal.type);
    status_->setText(kConnecting);
    connect_->setEnabled(false);
    // The result is shared by the job and the reply, so it lives on whichever of them finishes
    // last.
    auto result = std::make_shared<DriverStatus>();
    OpenConnection* open = open_.get();
    open->worker.stop = false;
    // The job gets copies, not this window's members; options.stop points at the worker's flag, so
    // disconnecting or closing can reach the driver mid-open.
    DriverOptions options = options_;
    options.stop = &open->worker.stop;
    const DriverEnvironment environment = environment_;
    open->worker.post(
        [open, kind, terminal, options, environment, result] {
            // Any earlier driver is closed and replaced inside the job, on the worker's thread.
            if (open->driver)
                open->driver->close();
            open->driver = CreateDriver(kind, environment);
            open->driver->setOptions(options);
            open->terminal = terminal;
            *result = open->driver->open(terminal.address());
        },
        this,
        [this, result] {
            if (result->ok) {
                status_->setText(kNoError);
            } else {
                status_->setText(QString(kCannotConnect) + "\n" + result->reason);
                // A message box appears only for failures naming the reader program, and the
                // quietMessages property turns it off.
                if (result->reason.contains("DF05_ENG") && !property("quietMessages").toBool())
                    QMessageBox::warning(this, windowTitle(), result->reason);
            }
            setConnected(result->ok);
            emit connectFinished(result->ok);
        });
}

void ConnectionWindow::disconnectTerminal()
{
    // The download window goes first, since it works through this connection.
    if (download_)
        download_->close();
    OpenConnection* open = open_.get();
    open->worker.stop = true;
    // The close runs on the worker's thread and this call waits for it; the driver object is kept,
    // only closed.
    open->worker.runAndWait([open] {
        if (open->driver)
            open->driver->close();
    });
    // Cleared afterwards so the next job does not stop at once.
    open->worker.stop = false;
    status_->clear();
    setConnected(false);
}

void ConnectionWindow::openPunchData()
{
    if (!connected_)
        return;
    // At most one download window: it deletes itself on close, the QPointer then reads null, and
    // the next call makes a new one.
    if (!download_) {
        download_ = new DownloadWindow(db_, *open_, this);
        download_->setAttribute(Qt::WA_DeleteOnClose);
    }
    download_->show();
    download_->raise();
}

void ConnectionWindow::done(int result)
{
    // Every way the dialog ends closes the connection first.
    disconnectTerminal();
    QDialog::done(result);
}

} // namespace qelvan::terminals::ui

namespace qelvan::terminals::ui {

DownloadWindow* ConnectionWindow::downloadWindow() const
{
    // Null when no download window is open.
    return download_.data();
}

} // namespace qelvan::terminals::ui
