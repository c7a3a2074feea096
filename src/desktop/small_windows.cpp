/*
 * Holds two dialogs: a frameless, always-on-top wait notice and the database settings dialog. The
 * settings dialog loads the current connection string into either the embedded-file box or the
 * server boxes and keeps only the chosen side enabled. It builds a fresh connection string from
 * the boxes each time one is asked for. Accepting it checks the boxes, then writes the string to
 * the settings file, and the dialog closes only when the write succeeds.
 */
#include "desktop/small_windows.h"

#include "backup/ui/copy_progress.h"
#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/database.h"
#include "demo/demo_data.h"
#include "forms/jalali_date_edit.h"
#include "masterdata/users.h"
#include "shell/app_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>

namespace qelvan::desktop {

WaitWindow::WaitWindow(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    // This name must match the QDialog#TFWait selector below, so that the border and background
    // apply to this dialog and not to its label.
    setObjectName("TFWait");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(kWaitText, this);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(f.pointSize() + 4);
    label->setFont(f);
    layout->addWidget(label);
    setStyleSheet("QDialog#TFWait { border: 2px solid #5b7fa6; background: #f4f7fb; }");
    resize(320, 110);
}

DbSettingsDialog::DbSettingsDialog(const QString& current, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("TFrmDBSetting");
    setWindowTitle("تنظيمات بانک اطلاعاتي");
    auto* layout = new QVBoxLayout(this);
    embedded_ = new QRadioButton("بانک اطلاعاتي داخلي (يک فايل روي همين رايانه)", this);
    server_ = new QRadioButton("سرور PostgreSQL (مشترک بين چند رايانه)", this);
    file_ = new QLineEdit(this);
    auto* browse = new QPushButton("...", this);
    host_ = new QLineEdit("localhost", this);
    port_ = new QSpinBox(this);
    port_->setRange(1, 65535);
    port_->setValue(5432);
    catalog_ = new QLineEdit("IODB", this);
    user_ = new QLineEdit("postgres", this);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    // Paths, host names and passwords read left to right even in a right-to-left layout.
    for (QLineEdit* e : {file_, host_, catalog_, user_, password_})
        e->setLayoutDirection(Qt::LeftToRight);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_);
    fileRow->addWidget(browse);
    auto* serverForm = new QFormLayout;
    serverForm->addRow("نام سرور:", host_);
    serverForm->addRow("درگاه:", port_);
    serverForm->addRow("نام بانک:", catalog_);
    serverForm->addRow("نام کاربر:", user_);
    serverForm->addRow("رمز عبور:", password_);
    layout->addWidget(embedded_);
    layout->addLayout(fileRow);
    layout->addWidget(server_);
    layout->addLayout(serverForm);
    auto* copy = new QPushButton("انتقال داده هاي فعلي به اين بانک اطلاعاتي", this);
    copy->setObjectName("btnCopyData");
    copy->setToolTip("همه جدول ها در بانک اطلاعاتي جديد يا خالي بالا نوشته مي شوند");
    // Offered only when there is a current connection. The lambda calls connectionString() at
    // click time, so the copy goes to whatever the boxes show then.
    copy->setEnabled(!current.trimmed().isEmpty());
    layout->addWidget(copy);
    connect(copy, &QPushButton::clicked, this,
        [this, current] { backup::ui::CopyDatabaseWithProgress(this, current, connectionString()); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("تاييد");
    buttons->button(QDialogButtonBox::Cancel)->setText("انصراف");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &DbSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        // A cancelled file dialog returns an empty name, and the box then keeps its text.
        const QString f = QFileDialog::getSaveFileName(this, "فايل بانک اطلاعاتي", file_->text(),
            "SQLite (*.sqlite)", nullptr, QFileDialog::DontConfirmOverwrite);
        if (!f.isEmpty())
            file_->setText(f);
    });
    // The file box is enabled only for the embedded choice, and the server boxes only for the
    // server choice.
    auto toggle = [this] {
        const bool server = server_->isChecked();
        file_->setEnabled(!server);
        for (QWidget* w : std::initializer_list<QWidget*>{host_, port_, catalog_, user_, password_})
            w->setEnabled(server);
    };
    connect(server_, &QRadioButton::toggled, this, toggle);

    // If the current string fails to parse with a UserError, the dialog falls back to the embedded
    // choice with an empty file box.
    try {
        const db::Endpoint endpoint = db::Endpoint::parse(current);
        if (endpoint.engine == db::Engine::PostgreSQL) {
            server_->setChecked(true);
            host_->setText(endpoint.dataSource);
            port_->setValue(endpoint.port);
            catalog_->setText(endpoint.catalog);
            user_->setText(endpoint.user);
            password_->setText(endpoint.password);
        } else {
            embedded_->setChecked(true);
            file_->setText(endpoint.dataSource);
        }
    } catch (const UserError&) {
        embedded_->setChecked(true);
    }
    // Needed in the embedded case: server_ stays unchecked, so its toggled signal never fires, and
    // the server boxes would otherwise stay enabled.
    toggle();
}

QString DbSettingsDialog::connectionString() const
{
    db::Endpoint endpoint;
    if (server_->isChecked()) {
        endpoint.engine = db::Engine::PostgreSQL;
        endpoint.dataSource = host_->text().trimmed();
        endpoint.port = port_->value();
        endpoint.catalog = catalog_->text().trimmed();
        endpoint.user = user_->text().trimmed();
        // The password is stored untrimmed, so any spaces in it are kept.
        endpoint.password = password_->text();
    } else {
        endpoint.engine = db::Engine::SQLite;
        endpoint.dataSource = file_->text().trimmed();
    }
    return endpoint.toString();
}

void DbSettingsDialog::accept()
{
    // The embedded choice needs a file, and a server needs a host and a database name. The spin
    // box always keeps the port in range.
    if ((embedded_->isChecked() && file_->text().trimmed().isEmpty())
        || (server_->isChecked()
            && (host_->text().trimmed().isEmpty() || catalog_->text().trimmed().isEmpty()))) {
        QMessageBox::warning(this, windowTitle(), "مشخصات بانک اطلاعاتي کامل نيست");
        return;
    }
    // A failed write shows its error and leaves the dialog open.
    try {
        writtenTo_ = shell::SettingsFilePath("DBpath.txt");
        db::WriteConnectionFile(writtenTo_, connectionString());
    } catch (const UserError& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.fullText()));
        return;
    }
    QDialog::accept();
}

} // namespace qelvan::desktop
