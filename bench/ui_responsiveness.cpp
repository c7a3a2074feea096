// While a month of a large demo organisation is calculated from the main
// window: the longest pause of the window's event loop (a timer ticks every
// 20 ms), and how long the stop button takes to end the run.
//   QT_QPA_PLATFORM=offscreen bench_ui_responsiveness --db CONNSTR --from D --to D [--stop-after MS]

#include "db/database.h"
#include "db/users.h"
#include "desktop/main_window.h"
#include "forms/application_style.h"
#include "forms/jalali_date_edit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

using namespace qelvan;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    forms::SetUpApplication(app);
    const QStringList args = app.arguments();
    auto argument = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    db::AppUser user;
    user.loginName = "bench";
    user.rights.fill(true);
    desktop::MainWindow window(db::Endpoint::parse(argument("--db", "")), user);
    window.quietMessages = true;
    window.show();
    window.findChild<forms::JalaliDateEdit*>("txtFromDate")->setMaskedText(argument("--from", "1403/07/01"));
    window.findChild<forms::JalaliDateEdit*>("txtToDate")->setMaskedText(argument("--to", "1403/07/30"));
    const int stopAfter = argument("--stop-after", "0").toInt();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestPause = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestPause = std::max(longestPause, now - lastTick);
        lastTick = now;
    });
    QEventLoop loop;
    qint64 stopAsked = -1;
    QObject::connect(&window, &desktop::MainWindow::jobFinished, &loop, &QEventLoop::quit);
    clock.start();
    ticker.start(20);
    window.findChild<QPushButton*>("LblCalcAllPerson")->click();
    if (stopAfter > 0)
        QTimer::singleShot(stopAfter, [&] {
            stopAsked = clock.elapsed();
            window.stopProcess();
        });
    loop.exec();
    const qint64 ended = clock.elapsed();
    QTextStream out(stdout);
    out << "run ended after " << ended << " ms; longest event-loop pause " << longestPause << " ms\n";
    if (stopAsked >= 0)
        out << "stop asked at " << stopAsked << " ms, run ended " << (ended - stopAsked)
            << " ms later: " << window.shownMessages.value(window.shownMessages.size() - 1) << "\n";
    return 0;
}
