/*
 * Sets up the Qt application and runs the desktop program. It parses the command line, then logs
 * in through the dialog or quietly from --login and a password file. After that it opens the main
 * window or only saves screenshots. A UserError at any step shows a message box and ends with exit
 * code 1.
 */
#include "shell/ui/application.h"

#include "core/user_error.h"
#include "db/database.h"
#include "shell/ui/login_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/screenshots.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMessageBox>

namespace qelvan::shell::ui {

void SetUpApplication(QApplication& app)
{
    QApplication::setOrganizationName("Nardis");
    QApplication::setApplicationName("QelvanWare");
    QApplication::setApplicationDisplayName(kAppTitle);
    QApplication::setApplicationVersion("0.1.0.0");
    // Sets right-to-left layout and the first installed font from the list, at 10 points. If none
    // of them is installed, the default font stays.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // A font that shapes Persian well, in order of preference.
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"Vazirmatn", "Noto Naskh Arabic", "Noto Sans Arabic", "Tahoma"}) {
        if (families.contains(family)) {
            QFont font(family);
            font.setPointSize(10);
            app.setFont(font);
            break;
        }
    }
}

int RunDesktop(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"db", "رشته اتصال به بانک اطلاعاتي", "connection"});
    parser.addOption({"login", "ورود بدون پنجره با اين نام", "name"});
    parser.addOption({"password-file", "فايل رمز عبور براي --login", "file"});
    parser.addOption({"screenshots", "ذخيره تصوير پنجره ها در اين پوشه", "folder"});
    parser.process(app);

    try {
        LoginDialog login(parser.value("db"));
        if (parser.isSet("login")) {
            QFile f(parser.value("password-file"));
            if (!f.open(QIODevice::ReadOnly))
                throw UserError("فايل رمز عبور خوانده نشد", parser.value("password-file").toStdString());
            login.userName()->setText(parser.value("login"));
            // Only the first line of the password file, trimmed, is used as the password.
            login.password()->setText(QString::fromUtf8(f.readLine()).trimmed());
            login.quietMessages = true;
            // A refused quiet login is rethrown as a UserError carrying the dialog's last message.
            if (!login.enter())
                throw UserError(login.lastMessage().toStdString());
        } else if (login.exec() != QDialog::Accepted) {
            // Cancelling the dialog ends the program with exit code 0.
            return 0;
        }
        MainWindow window(login.endpoint(), login.user());
        // With --screenshots the window is never shown, and the screenshot routine's result
        // becomes the exit code.
        if (parser.isSet("screenshots"))
            return SaveScreenshots(window, parser.value("screenshots"));
        window.show();
        return app.exec();
    } catch (const UserError& e) {
        QMessageBox::critical(nullptr, kAppTitle, QString::fromStdString(e.fullText()));
        return 1;
    }
}

} // namespace qelvan::shell::ui
