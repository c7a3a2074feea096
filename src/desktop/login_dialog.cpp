/*
 * Builds the frameless login window and decides how Enter proceeds. Enter resolves the connection
 * string, opens the database, and then takes one of two paths. If the database has no users, it
 * runs the first-start guide with its administrator page and logs in as the administrator just
 * created. Otherwise it logs in with the typed name and password. Only after a successful login is
 * the name saved to QSettings and the password saved to the system keychain, through short
 * blocking keychain jobs.
 */
#include "desktop/login_dialog.h"

#include "core/user_error.h"
#include "db/database.h"
#include "desktop/first_start_guide.h"
#include "desktop/small_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <qt6keychain/keychain.h>

namespace qelvan::desktop {

namespace {

// The keychain service under which every remembered password is filed; the user name is the key
// within it.
constexpr const char* kKeychainService = "QelvanWare";

// Runs a keychain job to its end, giving up after two seconds (no store).
bool runJob(QKeychain::Job& job)
{
    // The loop ends at whichever comes first, the job's finished signal or the two-second timer;
    // the result only reports whether the job's error is NoError at that moment.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context, so the timer cannot reach a loop that has already gone.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

QSettings rememberedLogin()
{
    return QSettings("zelka", "QelvanWare");
}

} // namespace

// Returns an empty string when the job fails or times out, so loadRemembered then leaves the
// password field empty.
QString ReadStoredPassword(const QString& userName)
{
    QKeychain::ReadPasswordJob job(kKeychainService);
    // The job lives on the stack, so it must not delete itself once it has finished.
    job.setAutoDelete(false);
    job.setKey(userName);
    return runJob(job) ? job.textData() : QString();
}

// A failed write is ignored; storeRemembered still saves the name in the settings.
void StorePassword(const QString& userName, const QString& password)
{
    QKeychain::WritePasswordJob job(kKeychainService);
    job.setAutoDelete(false);
    job.setKey(userName);
    job.setTextData(password);
    runJob(job);
}

void ForgetPassword(const QString& userName)
{
    QKeychain::DeletePasswordJob job(kKeychainService);
    job.setAutoDelete(false);
    job.setKey(userName);
    runJob(job);
}

// The window has no frame, so mousePressEvent moves it and the border comes from the style sheet.
LoginDialog::LoginDialog(const QString& commandLineDb, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , commandLineDb_(commandLineDb)
{
    setObjectName("TFLogin2");
    setLayoutDirection(Qt::RightToLeft);
    // The selector names the dialog's own object name, so the border and background do not spread
    // to the child widgets.
    setStyleSheet("QDialog#TFLogin2 { border: 1px solid #5b7fa6; background: #f4f7fb; }");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("اتوماسيون حضوروغياب", this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* form = new QFormLayout;
    userName_ = new QLineEdit(this);
    userName_->setObjectName("EdtUserName");
    password_ = new QLineEdit(this);
    password_->setObjectName("EdtPass");
    password_->setEchoMode(QLineEdit::Password);
    form->addRow("نام کاربري:", userName_);
    form->addRow("رمز عبور:", password_);
    layout->addLayout(form);
    remember_ = new QCheckBox("ذخيره نام کاربري", this);
    remember_->setObjectName("chbxSave");
    layout->addWidget(remember_);
    auto* buttons = new QHBoxLayout;
    auto* enterButton = new QPushButton("ورود", this);
    enterButton->setObjectName("btnEnter");
    enterButton->setDefault(true);
    auto* closeButton = new QPushButton("خروج", this);
    closeButton->setObjectName("BtnCloseForm");
    auto* settings = new QPushButton("تنظيمات بانک اطلاعاتي", this);
    settings->setObjectName("BtnDbSetting");
    buttons->addWidget(enterButton);
    buttons->addWidget(closeButton);
    buttons->addWidget(settings);
    layout->addLayout(buttons);
    hint_ = new QLabel(kNoUserHint, this);
    hint_->setObjectName("lblNoUser");
    hint_->setWordWrap(true);
    hint_->setStyleSheet("color: #1d4f91");
    // Computed once, when the dialog is built; it is not refreshed after the database settings
    // change.
    hint_->setVisible(embeddedWithoutUsers());
    layout->addWidget(hint_);
    auto* version = new QLabel(QCoreApplication::applicationVersion(), this);
    version->setObjectName("lblVer");
    version->setAlignment(Qt::AlignLeft);
    layout->addWidget(version);

    // Only a successful enter() closes the dialog; after a failure it stays open for another try.
    connect(enterButton, &QPushButton::clicked, this, [this] {
        if (enter())
            accept();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The connection string is resolved at each click, so the settings dialog shows the current
    // one.
    connect(settings, &QPushButton::clicked, this, [this] {
        DbSettingsDialog dialog(
            db::ResolveConnectionString(commandLineDb_, QCoreApplication::applicationDirPath()), this);
        dialog.exec();
    });
    loadRemembered();
    resize(420, 260);
}

// A non-SQLite engine gives false at once. A missing file counts as having no users. An unreadable
// endpoint gives false, so the hint stays hidden.
bool LoginDialog::embeddedWithoutUsers() const
{
    // Only the embedded file is looked at before Enter: a server may be slow to answer.
    try {
        const db::Endpoint endpoint = db::Endpoint::parse(
            db::ResolveConnectionString(commandLineDb_, QCoreApplication::applicationDirPath()));
        if (endpoint.engine != db::Engine::SQLite)
            return false;
        if (!QFileInfo::exists(endpoint.dataSource))
            return true;
        db::Database database = db::Database::open(endpoint);
        return !db::HasUsers(database);
    } catch (const UserError&) {
        return false;
    }
}

void LoginDialog::loadRemembered()
{
    QSettings s = rememberedLogin();
    if (s.value("PassSaved").toBool()) {
        remember_->setChecked(true);
        userName_->setText(s.value("UserName").toString());
        password_->setText(ReadStoredPassword(userName_->text()));
    } else {
        remember_->setChecked(false);
        userName_->clear();
        password_->clear();
    }
}

// The previous name is read before it is overwritten, so that unticking can still delete that
// name's keychain entry.
void LoginDialog::storeRemembered()
{
    QSettings s = rememberedLogin();
    const QString previous = s.value("UserName").toString();
    s.setValue("PassSaved", remember_->isChecked());
    if (remember_->isChecked()) {
        s.setValue("UserName", userName_->text());
        StorePassword(userName_->text(), password_->text());
    } else {
        s.setValue("UserName", QString());
        if (!previous.isEmpty())
            ForgetPassword(previous);
    }
}

// The text is always kept in lastMessage_, so a caller in quiet mode can still read why Enter
// failed.
void LoginDialog::fail(const QString& text)
{
    lastMessage_ = text;
    if (!quietMessages)
        QMessageBox::warning(this, windowTitle(), text);
}

bool LoginDialog::enter()
{
    // processEvents lets the wait window paint before the database opens and blocks the thread.
    WaitWindow wait(this);
    if (!quietMessages) {
        wait.show();
        QApplication::processEvents();
    }
    try {
        endpoint_ = db::Endpoint::parse(
            db::ResolveConnectionString(commandLineDb_, QCoreApplication::applicationDirPath()));
        db::Database database = db::Database::open(endpoint_);
        if (!db::HasUsers(database)) {
            wait.hide();
            // A database without users: the guide, its administrator first.
            FirstStartGuide guide(database, true, this);
            // Cancelling the guide returns false without any message, and the dialog stays open.
            if (guide.exec() != QDialog::Accepted)
                return false;
            userName_->setText(guide.adminName());
            password_->setText(guide.adminPassword());
            user_ = db::Login(database, guide.adminName(), guide.adminPassword());
            storeRemembered();
            // The result is the started message, then each line of guide.done() on its own line;
            // for example, two done lines give three lines in all.
            lastMessage_ = QString(kStartedMessage) + "\n" + guide.done().join('\n');
            if (!quietMessages)
                QMessageBox::information(this, "راهنماي شروع کار", lastMessage_);
            return true;
        }
        // A wrong name or password throws UserError, which the handler below turns into a message.
        user_ = db::Login(database, userName_->text(), password_->text());
    } catch (const UserError& e) {
        wait.hide();
        fail(QString::fromStdString(e.fullText()));
        return false;
    }
    storeRemembered();
    return true;
}

// windowHandle() is null until the dialog is shown, so a move is only started once the window
// exists.
void LoginDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}

} // namespace qelvan::desktop
