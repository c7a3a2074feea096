/*
 * Starts the desktop program. It sets up the application, clears what killed runs left, reads the
 * command line, then logs in through the dialog or quietly from a password file and runs the main
 * window until it closes. A UserError from the login or from building the window ends the run with
 * a message box and exit code 1.
 */
#include "desktop/application.h"

#include "core/pending_files.h"
#include "core/user_error.h"
#include "db/database.h"
#include "desktop/login_dialog.h"
#include "desktop/main_window.h"
#include "forms/application_style.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>

namespace qelvan::desktop {

void LogInQuietly(LoginDialog& login, const QString& name, const QString& passwordFile)
{
    // Without --password-file the file name is empty, the open fails, and the quiet login stops
    // with this error.
    QFile f(passwordFile);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError("فايل رمز عبور خوانده نشد", passwordFile.toStdString());
    login.userName()->setText(name);
    login.password()->setText(QString::fromUtf8(f.readLine()).trimmed());
    login.quietMessages = true;
    // A refused login becomes a UserError carrying the dialog's last message, which RunDesktop
    // shows in a message box.
    if (!login.enter())
        throw UserError(login.lastMessage().toStdString());
}

int RunDesktop(int argc, char* argv[])
{
    QApplication app(argc, argv);
    forms::SetUpApplication(app);
    // What a killed run left: half-written files, a restore not yet in place.
    CleanUpAfterKilledRuns();
    // The desktop entry ties the windows to the menu's icon; a copy run from
    // its folder has the icon compiled in.
    QGuiApplication::setDesktopFileName(QELVAN_APP_ID);
    QIcon own;
    for (const int size : {32, 64, 256})
        own.addFile(QString(":/icons/qelvan-%1.png").arg(size));
    // The theme's icon is used when the theme has one; otherwise the icon falls back to the
    // compiled-in sizes.
    QApplication::setWindowIcon(QIcon::fromTheme("qelvan", own));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"db", "رشته اتصال به بانک اطلاعاتي", "connection"});
    parser.addOption({"login", "ورود بدون پنجره با اين نام", "name"});
    parser.addOption({"password-file", "فايل رمز عبور براي --login", "file"});
    parser.process(app);

    try {
        LoginDialog login(parser.value("db"));
        if (parser.isSet("login"))
            LogInQuietly(login, parser.value("login"), parser.value("password-file"));
        else if (login.exec() != QDialog::Accepted)
            return 0;
        MainWindow window(login.endpoint(), login.user());
        window.show();
        return app.exec();
    } catch (const UserError& e) {
        QMessageBox::critical(nullptr, forms::kAppTitle, QString::fromStdString(e.fullText()));
        return 1;
    }
}

} // namespace qelvan::desktop
