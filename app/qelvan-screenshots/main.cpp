/*
 * Signs in without showing the login, using the given name and password file, opens the main
 * window for that user and saves every window's picture through SaveScreenshots, whose result
 * becomes the exit code. A UserError prints its full text and exits with 1.
 */
#include "core/user_error.h"
#include "desktop/application.h"
#include "desktop/login_dialog.h"
#include "desktop/main_window.h"
#include "forms/application_style.h"
#include "screenshots.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

// Saves a picture of every window into a folder: a developer's tool, kept
// out of the shipped program because it runs a terminal emulator in-process.
int main(int argc, char* argv[])
{
    using namespace qelvan;
    QApplication app(argc, argv);
    forms::SetUpApplication(app);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"db", "رشته اتصال به بانک اطلاعاتي", "connection"});
    parser.addOption({"login", "نام کاربر", "name"});
    parser.addOption({"password-file", "فايل رمز عبور", "file"});
    parser.addPositionalArgument("folder", "پوشه تصويرها");
    parser.process(app);
    // Without exactly one folder and a --login, the help is printed and the program exits with
    // code 2.
    if (parser.positionalArguments().size() != 1 || !parser.isSet("login"))
        parser.showHelp(2);

    try {
        desktop::LoginDialog login(parser.value("db"));
        desktop::LogInQuietly(login, parser.value("login"), parser.value("password-file"));
        desktop::MainWindow window(login.endpoint(), login.user());
        return screenshots::SaveScreenshots(window, parser.positionalArguments().constFirst());
    } catch (const UserError& e) {
        QTextStream(stderr) << QString::fromStdString(e.fullText()) << '\n';
        return 1;
    }
}
