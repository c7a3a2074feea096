// qelvan-portal --db CONN|@FILE [--listen ADDRESS:PORT] [--tls-cert F --tls-key F]
//               [--trusted-proxy ADDRESS] [--secure-cookies] [--session-minutes N]
#include "core/user_error.h"
#include "db/database.h"
#include "db/endpoint.h"
#include "db/schema.h"
#include "portal/portal_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QHostAddress>
#include <QSqlQuery>
#include <QTextStream>

#include <csignal>
#include <cstdio>

using namespace qelvan;

namespace {

// Writes one stderr line per event, prefixed with the local time in ISO form; the server is also
// handed this function as its log.
void logLine(const QString& line)
{
    QTextStream err(stderr);
    err << QDateTime::currentDateTime().toString(Qt::ISODate) << ' ' << line << Qt::endl;
}

// Installed for SIGINT and SIGTERM; quitting the event loop makes exec return, so main ends
// normally.
void stop(int)
{
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char* argv[])
{
    // The payroll slip is drawn to PDF: fonts, no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created only after QT_QPA_PLATFORM is settled, because the platform is chosen when this
    // object is built; a value already in the environment is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Nardis");
    QCoreApplication::setApplicationName("QelvanPortal");
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription("پورتال وب حضور و غياب");
    parser.addHelpOption();
    parser.addOption({"db", "رشته اتصال بانک، يا @FILE براي خواندن آن از فايل", "CONN"});
    parser.addOption({"listen", "نشاني و درگاه (پيش فرض 127.0.0.1:8080)", "ADDRESS:PORT", "127.0.0.1:8080"});
    parser.addOption({"tls-cert", "فايل گواهي TLS (PEM)", "FILE"});
    parser.addOption({"tls-key", "فايل کليد TLS (PEM)", "FILE"});
    parser.addOption({"trusted-proxy", "نشاني پراکسي معکوس که X-Forwarded-For آن پذيرفته مي شود", "ADDRESS"});
    parser.addOption({"secure-cookies", "کوکي فقط روي HTTPS (پشت پراکسي که TLS را تمام مي کند)"});
    parser.addOption({"session-minutes", "مهلت نشست بدون فعاليت، دقيقه (پيش فرض 20)", "N", "20"});
    parser.process(app);

    try {
        QString connection = parser.value("db");
        // With @FILE the connection string is read from that file. A file that others can read
        // only draws a warning, and the run goes on.
        if (connection.startsWith('@')) {
            const db::ConnectionFile file = db::ReadConnectionFile(connection.mid(1));
            if (file.readableByOthers)
                err << QString(db::kConnectionFileExposed).arg(connection.mid(1)) << Qt::endl;
            connection = file.connectionString;
        }
        connection = db::ResolveConnectionString(connection, QCoreApplication::applicationDirPath());
        // The schema is used as it is. A database without the General.Permissions table is refused
        // with a request to upgrade it with the main program first.
        db::Database database = db::Database::open(connection, db::Database::Schema::AsIs);
        if (database.dialect()
                .existingColumns(database.sql(), db::SchemaTable("General.Permissions"))
                .isEmpty())
            throw UserError("جدول هاي پورتال در اين بانک نيست؛ ابتدا بانک را با برنامه به روز کنيد");

        const QString listen = parser.value("listen");
        // The last colon splits the address from the port, so a bracketed IPv6 address works:
        // "[::1]:8080" gives "::1" and 8080. With no colon, colon is -1 and the check below fails.
        const qsizetype colon = listen.lastIndexOf(':');
        bool ok = false;
        const int port = listen.mid(colon + 1).toInt(&ok);
        QHostAddress address(listen.left(colon).remove('[').remove(']'));
        // The port must fall in 0..65535, so 0 passes this check; the address part must parse as a
        // host address.
        if (colon < 0 || !ok || port < 0 || port > 65535 || address.isNull())
            throw UserError("نشاني --listen بايد به شکل ADDRESS:PORT باشد، مانند 127.0.0.1:8080");
        bool minutesOk = false;
        const int minutes = parser.value("session-minutes").toInt(&minutesOk);
        // Minutes are limited to 1..1440, one day; the default of 20 becomes 1,200,000 ms of
        // allowed idle time.
        if (!minutesOk || minutes < 1 || minutes > 24 * 60)
            throw UserError("--session-minutes بايد عددي از 1 تا 1440 باشد");

        portal::PortalOptions options;
        options.sessions.idleMs = int64_t(minutes) * 60'000;
        options.secureCookies = parser.isSet("secure-cookies");
        if (parser.isSet("trusted-proxy")) {
            options.trustedProxy = QHostAddress(parser.value("trusted-proxy"));
            if (options.trustedProxy.isNull())
                throw UserError("نشاني --trusted-proxy درست نيست");
        }
        options.log = logLine;
        portal::PortalServer server(database, options);
        // Either TLS option turns TLS on, and both files are then required.
        const bool tls = parser.isSet("tls-cert") || parser.isSet("tls-key");
        if (tls) {
            if (!parser.isSet("tls-cert") || !parser.isSet("tls-key"))
                throw UserError("براي TLS هر دو --tls-cert و --tls-key لازم است");
            server.useTls(parser.value("tls-cert"), parser.value("tls-key"));
        }
        // listen returns the bound port, or 0 on failure; the log line reports this returned port
        // rather than the requested one.
        const quint16 bound = server.listen(address, static_cast<quint16>(port));
        if (bound == 0)
            throw UserError("درگاه باز نشد: " + listen.toStdString());
        logLine(QString("portal on %1://%2:%3 over %4")
                    .arg(tls ? "https" : "http", address.toString())
                    .arg(bound)
                    .arg(database.endpoint().describe()));
        // The signal handlers are set only once the server listens, just before the event loop
        // starts.
        std::signal(SIGINT, stop);
        std::signal(SIGTERM, stop);
        return app.exec();
    } catch (const UserError& e) {
        err << QString::fromStdString(e.fullText()) << Qt::endl;
        return 1;
    }
}
