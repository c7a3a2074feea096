// Signs in to a running portal and saves every page at a phone's width
// (390x844) and a desktop's (1366x768), whole pages, as PNG:
//   qelvan-portal-screenshots --url http://127.0.0.1:PORT --user NAME --password-file F
//       --month YYYY/MM --day YYYY/MM/DD --role ID OUT_DIR
// Names a page that overflows sideways on stderr.

#include "chromium.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <stdexcept>

using qelvan::browser::Chromium;

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument("out", "folder of the pictures");
    // Each of the six options takes one value; none is checked here, so an option that is not
    // given reads as an empty string.
    for (const char* option : {"url", "user", "password-file", "month", "day", "role"})
        parser.addOption({option, option, "VALUE"});
    parser.process(app);
    QTextStream err(stderr);
    // Exit code 2 marks a wrong command line, 1 a failure to read the password or to drive the
    // browser, and 3 a run that finished with overflowing pages.
    if (parser.positionalArguments().size() != 1) {
        err << "usage: qelvan-portal-screenshots --url U --user N --password-file F --month M --day D --role "
               "R OUT\n";
        return 2;
    }
    const QString base = parser.value("url");
    QFile passwordFile(parser.value("password-file"));
    if (!passwordFile.open(QIODevice::ReadOnly)) {
        err << "no password file\n";
        return 1;
    }
    // Only the file's first line is used, trimmed of surrounding whitespace and the line break.
    const QString password = QString::fromUtf8(passwordFile.readLine()).trimmed();
    const QString month = parser.value("month");
    const QString day = parser.value("day");
    const QString role = parser.value("role");
    QDir out(parser.positionalArguments().first());
    out.mkpath(".");

    Chromium browser;
    QString error;
    if (!browser.start(&error)) {
        err << error << '\n';
        return 1;
    }
    int problems = 0;
    // Each page is saved twice, at the phone size and at the desktop size, as files like
    // portal-03-home-phone.png. The overflow is read right after each picture, so it is measured
    // at that picture's width.
    auto save = [&](const QString& name) {
        for (const auto& [suffix, width, height, mobile] :
            {std::tuple{"phone", 390, 844, true}, std::tuple{"desktop", 1366, 768, false}}) {
            QFile file(out.filePath(QString("portal-%1-%2.png").arg(name, suffix)));
            if (!file.open(QIODevice::WriteOnly) || file.write(browser.screenshot(width, height, mobile)) < 0)
                throw std::runtime_error("cannot write " + file.fileName().toStdString());
            if (const int extra = browser.overflow(); extra > 0) {
                err << name << " (" << suffix << ") is " << extra << " px wider than the screen\n";
                ++problems;
            }
        }
    };
    // Backslashes are doubled before quotes are escaped, since the other order would double the
    // backslash just added to each quote: a'b becomes 'a\'b'.
    auto js = [](const QString& text) {
        QString quoted = text;
        quoted.replace("\\", "\\\\").replace("'", "\\'");
        return "'" + quoted + "'";
    };
    try {
        browser.navigate(base + "/Account/SignIn");
        save("01-sign-in");
        // The first submit uses a wrong password to capture the refusal page. The second one fills
        // only the password and submits again, signing in for the pages that follow.
        browser.evaluateAndWait("document.querySelector('[name=username]').value=" + js(parser.value("user"))
            + ";document.querySelector('[name=password]').value='wrong-password';document.querySelector('."
              "signin form').submit()");
        save("02-sign-in-refused");
        browser.evaluateAndWait("document.querySelector('[name=password]').value=" + js(password)
            + ";document.querySelector('.signin form').submit()");
        // Each entry pairs a picture name with a path under the base address, filled in from the
        // month, day and role options.
        const struct {
            const char* name;
            QString path;
        } pages[] = {
            {"03-home", "/General/Home/_Default"},
            {"04-own-month", "/dbo/Report1/_Report?month=" + month},
            {"05-dashboard", "/dbo/Report1/_Index?date=" + day},
            {"06-personnel-report",
                "/dbo/Report1/_PersonelReport?from=" + month + "/01&to=" + month + "/30&group=&code="},
            {"07-traffic-report", "/dbo/Report1/_EnOutReport?from=" + day + "&to=" + day + "&group=&code="},
            {"08-devices", "/dbo/Report1/_DeviceReport"},
            {"09-roles", "/General/Role/_Index"},
            {"10-role-list", "/General/Role/_List"},
            {"11-role-create", "/General/Role/_Create"},
            {"12-role-update", "/General/Role/_Update?id=" + role},
            {"13-role-delete", "/General/Role/_Delete?id=" + role},
            {"14-change-password", "/Account/ChangePassword"},
            {"15-report-form", "/dbo/Report1/_PersonelReport"},
            {"16-wrong-period", "/dbo/Report1/_EnOutReport?from=1403/13/01&to=" + day},
            {"17-not-found", "/General/Nothing"},
        };
        // Any failure to navigate or capture throws and ends the run with code 1; pictures already
        // written stay.
        for (const auto& page : pages) {
            browser.navigate(base + page.path);
            save(page.name);
        }
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 1;
    }
    return problems == 0 ? 0 : 3;
}
