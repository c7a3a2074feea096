/*
 * Edits two stores in one dialog: the SmsConfig record read and written through the database, and
 * SmsService, loaded and saved apart from it. The constructor fills every field from both stores.
 * The ten total checkboxes are built from kTotals, and accept reads them back by the same index,
 * so that table's order ties each box to its SmsConfig flag. accept checks the address, saves the
 * database record, saves the service settings only when that succeeded, and then closes.
 */
#include "sms/ui/sms_settings_window.h"

#include "core/user_error.h"
#include "sms/sms_config.h"
#include "sms/soap_client.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qelvan::sms::ui {

namespace {

// Pairs a checkbox caption with a pointer to the SmsConfig member it edits, so one loop can build
// the boxes and another write them back.
struct TotalFlag {
    const char* caption;
    bool SmsConfig::*flag;
};

// The order here fixes each box's grid cell and the index accept uses for it; every entry must
// name a bool member of SmsConfig.
const TotalFlag kTotals[] = {
    {"کارکرد", &SmsConfig::karkard},
    {"تعطيل کاري", &SmsConfig::tatil},
    {"اضافه کار اول وقت", &SmsConfig::ezafAv},
    {"اضافه کار آخر وقت", &SmsConfig::ezafAkh},
    {"اضافه کار کل", &SmsConfig::ezafKol},
    {"تاخير", &SmsConfig::kasrAv},
    {"تعجيل", &SmsConfig::kasrAkh},
    {"کسرکار کل", &SmsConfig::kasrKol},
    {"مرخصي", &SmsConfig::morkhasi},
    {"ماموريت", &SmsConfig::mamoriat},
};

} // namespace

SmsSettingsWindow::SmsSettingsWindow(db::Database& db, QWidget* parent)
    : QDialog(parent)
    , db_(db)
{
    setObjectName("TFSmsSetting");
    setWindowTitle("تنظيمات پيامک");
    setLayoutDirection(Qt::RightToLeft);
    const SmsConfig config = LoadSmsConfig(db_);
    const SmsService service = SmsService::load();

    auto* layout = new QVBoxLayout(this);
    enabled_ = new QCheckBox("ارسال پيامک فعال است", this);
    enabled_->setChecked(config.enabled);
    layout->addWidget(enabled_);

    auto* account = new QGroupBox("حساب سرويس پيامک", this);
    auto* accountForm = new QFormLayout(account);
    userName_ = new QLineEdit(config.userName, account);
    password_ = new QLineEdit(config.password, account);
    password_->setEchoMode(QLineEdit::Password);
    domain_ = new QLineEdit(config.domain, account);
    endpoint_ = new QLineEdit(service.endpoint, account);
    endpoint_->setPlaceholderText("https://...");
    namespace_ = new QLineEdit(service.xmlNamespace, account);
    // Account fields read left to right inside the right-to-left dialog. The address and namespace
    // take up to 1000 characters, the other three up to 50.
    for (QLineEdit* e : {userName_, password_, domain_, endpoint_, namespace_}) {
        e->setLayoutDirection(Qt::LeftToRight);
        e->setMaxLength(e == endpoint_ || e == namespace_ ? 1000 : 50);
    }
    accountForm->addRow("نام کاربري:", userName_);
    accountForm->addRow("رمز عبور:", password_);
    accountForm->addRow("دامنه:", domain_);
    accountForm->addRow("نشاني سرويس:", endpoint_);
    plainHttp_ = new QLabel(kSmsPlainHttp, account);
    plainHttp_->setObjectName("plainHttpWarning");
    plainHttp_->setWordWrap(true);
    plainHttp_->setStyleSheet("color: #b00000");
    accountForm->addRow(plainHttp_);
    // The warning is visible only while the typed address is plain http. The direct call sets it
    // for the loaded address, which was put in before the connection existed and so emitted no
    // textChanged to it.
    const auto showWarning = [this] { plainHttp_->setVisible(IsPlainHttp(endpoint_->text())); };
    connect(endpoint_, &QLineEdit::textChanged, this, showWarning);
    showWarning();
    accountForm->addRow("فضاي نام سرويس:", namespace_);
    layout->addWidget(account);

    auto* lines = new QGroupBox("متن پيامک", this);
    auto* linesForm = new QFormLayout(lines);
    title1_ = new QLineEdit(config.title1, lines);
    title2_ = new QLineEdit(config.title2, lines);
    footer1_ = new QLineEdit(config.footer1, lines);
    footer2_ = new QLineEdit(config.footer2, lines);
    linesForm->addRow("سطر اول سرآغاز:", title1_);
    linesForm->addRow("سطر دوم سرآغاز:", title2_);
    linesForm->addRow("سطر اول پايان:", footer1_);
    linesForm->addRow("سطر دوم پايان:", footer2_);
    layout->addWidget(lines);

    auto* totals = new QGroupBox("مجموع هاي ارسالي", this);
    auto* grid = new QGridLayout(totals);
    // Two boxes per row: indices 0 and 1 go on row 0, 2 and 3 on row 1, so the ten totals fill
    // five rows.
    int at = 0;
    for (const TotalFlag& t : kTotals) {
        auto* box = new QCheckBox(t.caption, totals);
        box->setChecked(config.*(t.flag));
        totals_ << box;
        grid->addWidget(box, at / 2, at % 2);
        ++at;
    }
    layout->addWidget(totals);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("تاييد");
    buttons->button(QDialogButtonBox::Cancel)->setText("انصراف");
    layout->addWidget(buttons);
    // OK goes to the overridden accept, so checking and saving happen before the dialog closes;
    // Cancel closes without saving anything.
    connect(buttons, &QDialogButtonBox::accepted, this, &SmsSettingsWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(520, 620);
}

void SmsSettingsWindow::accept()
{
    const QString endpoint = endpoint_->text().trimmed();
    const QUrl url(endpoint);
    if (!endpoint.isEmpty() && (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https"))) {
        QMessageBox::warning(this, windowTitle(), "نشاني سرويس بايد با http:// يا https:// آغاز شود");
        endpoint_->setFocus();
        return;
    }
    SmsConfig config;
    config.enabled = enabled_->isChecked();
    config.userName = userName_->text().trimmed();
    // The password and the four message lines keep their spaces; only the user name and domain are
    // trimmed.
    config.password = password_->text();
    config.domain = domain_->text().trimmed();
    config.title1 = title1_->text();
    config.title2 = title2_->text();
    config.footer1 = footer1_->text();
    config.footer2 = footer2_->text();
    for (int i = 0; i < totals_.size(); ++i)
        config.*(kTotals[i].flag) = totals_[i]->isChecked();
    try {
        // If the database save fails the dialog stays open, and the service settings below are not
        // saved either.
        SaveSmsConfig(db_, config);
    } catch (const UserError& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.fullText()));
        return;
    }
    SmsService service;
    service.endpoint = endpoint;
    service.xmlNamespace = namespace_->text().trimmed();
    // Reached only after the database record was saved.
    service.save();
    QDialog::accept();
}

} // namespace qelvan::sms::ui
