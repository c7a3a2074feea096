/*
 * Runs the portal server on its own thread and database connection, and drives it with a blocking
 * HTTP client that keeps a cookie jar. The harness constructor replaces the server's clock and log
 * with its own, starts the thread and blocks until the thread reports the bound port or rethrows
 * its failure. The destructor stops the event loop and joins the thread before the clock and log
 * are destroyed. Each client request opens a fresh socket, writes raw HTTP/1.1 with Connection:
 * close, reads the head and then the body by Content-Length, and stores any session cookie the
 * reply sets for the next request.
 */
#include "portal_harness.h"

#include "db/database.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

#include <future>
#include <stdexcept>

namespace qelvan::testing {

// Opens its database inside run, so the connection is created and used on the portal thread only;
// the promise hands back either the bound port or the failure to the waiting constructor.
class PortalHarness::Thread : public QThread {
public:
    Thread(QString connection, portal::PortalOptions options)
        : connection_(std::move(connection))
        , options_(std::move(options))
    {
    }
    std::promise<quint16> ready;

protected:
    void run() override
    {
        try {
            db::Database database = db::Database::open(connection_);
            portal::PortalServer server(database, options_);
            // Port 0 lets the system choose a free port, and exec keeps the server's event loop
            // running until the destructor calls quit.
            ready.set_value(server.listen(QHostAddress::LocalHost, 0));
            exec();
        } catch (...) {
            // Forwarding the exception makes port.get() in the constructor rethrow instead of
            // waiting forever.
            ready.set_exception(std::current_exception());
        }
    }

private:
    QString connection_;
    portal::PortalOptions options_;
};

PortalHarness::PortalHarness(const QString& connectionString, portal::PortalOptions options)
{
    // The server's clock and log become lambdas over this harness that run on the portal thread;
    // the clock is an atomic and the log is guarded by logMutex_, and the destructor joins that
    // thread before clock_ and log_ are destroyed.
    options.clock = [this] { return clock_.now.load(); };
    options.log = [this](const QString& line) {
        std::lock_guard lock(logMutex_);
        log_ << line;
    };
    thread_ = std::make_unique<Thread>(connectionString, std::move(options));
    std::future<quint16> port = thread_->ready.get_future();
    thread_->start();
    // Blocks until the server is listening or has failed; a port of 0 means it did not listen.
    port_ = port.get();
    if (port_ == 0)
        throw std::runtime_error("the portal did not listen");
}

PortalHarness::~PortalHarness()
{
    // quit ends exec in run, and wait returns only after the server and its database are gone.
    thread_->quit();
    thread_->wait();
}

QStringList PortalHarness::logLines()
{
    std::lock_guard lock(logMutex_);
    return log_;
}

QByteArray Reply::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n == name)
            return v;
    return {};
}

QString Reply::csrf() const
{
    static const QRegularExpression field("name=\"csrf\" value=\"([0-9a-f]+)\"");
    return field.match(text()).captured(1);
}

HttpClient::HttpClient(quint16 port, QByteArray forwardedFor)
    : port_(port)
    , forwardedFor_(std::move(forwardedFor))
{
}

Reply HttpClient::send(const QByteArray& method, const QString& path, const QByteArray& body)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port_);
    if (!socket.waitForConnected(5000))
        throw std::runtime_error("no connection to the portal");
    // The path goes through QUrl so that non-ASCII query text is percent-encoded; the Host header
    // is always the loopback address.
    QByteArray request = method + " " + QUrl(path).toEncoded() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!cookie_.isEmpty())
        request += "Cookie: qelvan_session=" + cookie_ + "\r\n";
    if (!forwardedFor_.isEmpty())
        request += "X-Forwarded-For: " + forwardedFor_ + "\r\n";
    if (method == "POST")
        request += "Content-Type: application/x-www-form-urlencoded\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    socket.write(request);
    QByteArray raw;
    // Read the head, then the body by its length.
    qsizetype headEnd = -1;
    qsizetype length = -1;
    while (true) {
        // The head is located only once; Content-Length is read from it with its last CRLF kept,
        // so every header line starts with \r\n for the pattern, and a head without that header
        // means an empty body.
        if (headEnd < 0 && (headEnd = raw.indexOf("\r\n\r\n")) >= 0) {
            static const QRegularExpression contentLength("(?i)\r\ncontent-length: *(\\d+)");
            const auto m = contentLength.match(QString::fromLatin1(raw.left(headEnd + 2)));
            length = m.hasMatch() ? m.captured(1).toLongLong() : 0;
        }
        // The loop stops once the head, the four separator bytes and length bytes of body have all
        // arrived.
        if (headEnd >= 0 && raw.size() >= headEnd + 4 + length)
            break;
        if (!socket.waitForReadyRead(30000))
            throw std::runtime_error("the portal did not answer " + path.toStdString());
        raw += socket.readAll();
    }
    Reply reply;
    const QList<QByteArray> lines = raw.left(headEnd).split('\n');
    // The status is the second space-separated token, so "HTTP/1.1 303 See Other" gives 303.
    reply.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Trimming drops the \r that splitting on \n leaves at the end of each line.
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            reply.headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }
    reply.body = raw.mid(headEnd + 4, length);
    // Only the first Set-Cookie header counts; the jar keeps the text between its first = and its
    // first ;, and later requests send that back as qelvan_session.
    const QByteArray setCookie = reply.header("set-cookie");
    if (!setCookie.isEmpty()) {
        lastSetCookie_ = setCookie;
        const QByteArray pair = setCookie.split(';').first();
        cookie_ = pair.mid(pair.indexOf('=') + 1);
    }
    return reply;
}

Reply HttpClient::get(const QString& pathAndQuery)
{
    return send("GET", pathAndQuery, {});
}

Reply HttpClient::post(const QString& path, const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    // Fields keep their order and their repeats, which the role forms' repeated permission fields
    // need.
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return send("POST", path, body);
}

Reply HttpClient::signIn(const QString& user, const QString& password)
{
    // The GET supplies the form's csrf token and any cookie that reply sets, and the post then
    // carries both.
    const Reply form = get("/Account/SignIn");
    return post("/Account/SignIn", {{"csrf", form.csrf()}, {"username", user}, {"password", password}});
}

} // namespace qelvan::testing
