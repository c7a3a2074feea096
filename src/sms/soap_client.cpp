/*
 * Sends an SMS through a SOAP web service over a hand-built HTTP/1.1 request. PostSendSms checks
 * the endpoint, builds the envelope with escaped values and hands it to an Exchange. The Exchange
 * opens a plain or TLS socket, writes the request and reads the answer under one deadline and one
 * size ceiling for the whole exchange. The answer's SOAP fault text, if any, and then its HTTP
 * status decide whether the send throws a UserError.
 */
#include "sms/soap_client.h"

#include "core/user_error.h"

#include <QDeadlineTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

namespace qelvan::sms {

namespace {

// Escapes the characters that would end an element or a double-quoted attribute. CR is written as
// a character reference so an XML parser does not turn it into a line feed. Other control
// characters below 0x20, apart from LF and tab, are dropped; for example "a<b\r" becomes
// "a&lt;b&#13;".
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            // Characters XML cannot carry are left out.
            if (c.unicode() >= 0x20 || c == '\n' || c == '\t')
                out += c;
        }
    }
    return out;
}

// The text of the SOAP fault in an answer, empty when there is none.
QString faultText(const QByteArray& answer)
{
    // Returns the first faultstring element found anywhere in the answer; a body that is not XML
    // ends the read with an empty result.
    QXmlStreamReader xml(answer);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("faultstring"))
            return xml.readElementText().trimmed();
    }
    return {};
}

// The reason in Persian; Qt's own text only for what has no name here.
QString networkReason(QAbstractSocket::SocketError error, const QString& qtText)
{
    // Socket errors without a case here fall back to a generic reason with Qt's error text
    // appended.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return "سرويس پيامک اتصال را نپذيرفت";
    case QAbstractSocket::HostNotFoundError:
        return "نشاني سرويس پيامک پيدا نشد";
    case QAbstractSocket::RemoteHostClosedError:
        return "سرويس پيامک اتصال را پيش از پاسخ بست";
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return "اتصال امن با سرويس پيامک برقرار نشد";
    case QAbstractSocket::NetworkError:
        return "شبکه در دسترس نيست";
    default:
        return "خطاي شبکه در ارتباط با سرويس پيامک (" + qtText + ")";
    }
}

// One HTTP/1.1 exchange on a socket of its own, closed at once when the
// answer is complete, too large or late: a service that keeps sending is
// never read past the ceiling, and one that trickles never holds the
// request past its deadline.
struct Answer {
    int status = 0;
    QByteArray body;
};

class Exchange {
public:
    // The deadline starts when the Exchange is built, so connecting, writing and reading all share
    // it.
    Exchange(int deadlineMs, qint64 maxReplyBytes)
        : deadline_(deadlineMs)
        , deadlineMs_(deadlineMs)
        , maxReplyBytes_(maxReplyBytes)
    {
    }
    ~Exchange()
    {
        // Aborting drops the connection at once, both after success and on every throw.
        if (socket_)
            socket_->abort();
    }

    Answer post(
        const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& body)
    {
        const bool secure = url.scheme() == "https";
        // url.port(default) returns the URL's own port when it has one, and otherwise 443 or 80
        // depending on the scheme.
        const quint16 port = static_cast<quint16>(url.port(secure ? 443 : 80));
        if (secure) {
            auto* tls = new QSslSocket;
            socket_.reset(tls);
            tls->connectToHostEncrypted(url.host(), port);
            if (!tls->waitForEncrypted(left()))
                fail();
        } else {
            socket_ = std::make_unique<QTcpSocket>();
            socket_->connectToHost(url.host(), port);
            if (!socket_->waitForConnected(left()))
                fail();
        }
        // Qt holds no more of the answer than this while it is read.
        socket_->setReadBufferSize(kChunk);
        QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
        // An empty path becomes "/", and the query, if any, is appended after a "?".
        if (target.isEmpty())
            target = "/";
        if (url.hasQuery())
            target += "?" + url.query(QUrl::FullyEncoded).toLatin1();
        QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
        // An IPv6 literal host contains colons, so it is bracketed in the Host header; the port is
        // written only when the URL names one.
        if (host.contains(':'))
            host = "[" + host + "]";
        if (url.port() != -1)
            host += ":" + QByteArray::number(url.port());
        QByteArray request = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
        for (const auto& [name, value] : headers)
            request += name + ": " + value + "\r\n";
        request
            += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        socket_->write(request);
        // The loop waits until nothing is left to write, and each wait is bounded by what remains
        // of the deadline.
        while (socket_->bytesToWrite() > 0)
            if (!socket_->waitForBytesWritten(left()))
                fail();

        Answer answer;
        QByteArray head = readHead();
        const QList<QByteArray> lines = head.split('\n');
        // "HTTP/1.1 200 OK" splits into "HTTP/1.1", "200" and "OK". The second word must parse as
        // a number, and the first must start with "HTTP/1.".
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        bool numeric = false;
        answer.status = statusLine.value(1).toInt(&numeric);
        if (!statusLine.value(0).startsWith("HTTP/1.") || !numeric)
            throw UserError(kSmsSendFailed, "سرويس پيامک پاسخ HTTP نداد");
        qint64 length = -1;
        bool chunked = false;
        // Header lines keep their trailing CR until trimmed, and names are compared in lower case.
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "transfer-encoding")
                chunked = value.toLower().contains("chunked");
        }
        // Chunked encoding takes precedence over Content-Length; with neither, the body runs until
        // the service closes the connection.
        if (chunked)
            answer.body = readChunked();
        else if (length >= 0)
            answer.body = readExactly(length);
        else
            answer.body = readToEnd();
        return answer;
    }

private:
    static constexpr qint64 kChunk = 64 * 1024;
    static constexpr qsizetype kMaxHead = 64 * 1024;

    // Returns the remaining time, at least 1 ms, because Qt's waitFor functions treat -1 as
    // waiting forever, so a non-positive value is never passed. Once the deadline has expired it
    // throws instead.
    int left() const
    {
        if (deadline_.hasExpired())
            throw timedOut();
        return static_cast<int>(std::max<qint64>(1, deadline_.remainingTime()));
    }

    UserError timedOut() const
    {
        // Rounds the deadline up to whole seconds, at least 1: 1500 ms shows as 2 and 200 ms as 1.
        return UserError(
            kSmsSendFailed, QString(kSmsTimedOut).arg(std::max(1, (deadlineMs_ + 999) / 1000)).toStdString());
    }
    UserError tooLarge() const
    {
        // Shows the ceiling in KiB, at least 1: 65536 bytes shows as 64.
        return UserError(kSmsSendFailed,
            QString(kSmsReplyTooLarge).arg(std::max<qint64>(1, maxReplyBytes_ / 1024)).toStdString());
    }

    // The socket's error as the reason; the deadline when it ran out.
    [[noreturn]] void fail() const
    {
        // A socket timeout is reported with the deadline message too, since every wait was bounded
        // by the deadline.
        if (deadline_.hasExpired() || socket_->error() == QAbstractSocket::SocketTimeoutError)
            throw timedOut();
        throw UserError(
            kSmsSendFailed, networkReason(socket_->error(), socket_->errorString()).toStdString());
    }

    // More of the answer into `buffer`, never more than `room` bytes in all;
    // false when the service closed the connection.
    bool more(QByteArray& buffer, qint64 room)
    {
        // Waits only when nothing is already buffered. A socket that is no longer connected and
        // has nothing left means the service closed.
        if (socket_->bytesAvailable() == 0) {
            if (socket_->state() != QAbstractSocket::ConnectedState)
                return false;
            if (!socket_->waitForReadyRead(left())) {
                // A failed wait after the peer closed is not an error. Any bytes still buffered
                // are returned first, and the next call reports the close.
                if (socket_->error() == QAbstractSocket::RemoteHostClosedError
                    || socket_->state() != QAbstractSocket::ConnectedState)
                    return socket_->bytesAvailable() > 0;
                fail();
            }
        }
        // Reads up to one byte beyond room, so callers see the buffer pass their ceiling and can
        // throw tooLarge instead of stopping silently at it. For example, room 1000 with 990 bytes
        // held reads at most 11, reaching 1001.
        buffer += socket_->read(std::min<qint64>(kChunk, room - buffer.size() + 1));
        return true;
    }

    QByteArray readHead()
    {
        // pending_ keeps whatever was read past the blank line, and the body readers start from
        // it.
        while (!pending_.contains("\r\n\r\n")) {
            // A head that grows past kMaxHead without its blank line is rejected. The room of
            // kMaxHead + 4 lets a head of exactly kMaxHead bytes arrive together with its
            // CRLFCRLF.
            if (pending_.size() > kMaxHead)
                throw tooLarge();
            if (!more(pending_, kMaxHead + 4))
                throw UserError(kSmsSendFailed, "سرويس پيامک اتصال را پيش از پاسخ بست");
        }
        const qsizetype end = pending_.indexOf("\r\n\r\n");
        QByteArray head = pending_.left(end);
        pending_.remove(0, end + 4);
        return head;
    }

    QByteArray readExactly(qint64 length)
    {
        // A declared length over the ceiling is rejected before any of the body is read.
        if (length > maxReplyBytes_)
            throw tooLarge();
        QByteArray body = std::move(pending_);
        while (body.size() < length)
            if (!more(body, length))
                throw UserError(kSmsSendFailed, "سرويس پيامک اتصال را پيش از پايان پاسخ بست");
        // Bytes read past the declared length are dropped.
        body.truncate(length);
        return body;
    }

    QByteArray readToEnd()
    {
        QByteArray body = std::move(pending_);
        for (;;) {
            // Checked before each read, so the one byte read past the ceiling makes the next pass
            // throw.
            if (body.size() > maxReplyBytes_)
                throw tooLarge();
            if (!more(body, maxReplyBytes_))
                return body;
        }
    }

    // Transfer-Encoding: chunked, its sizes counted against the ceiling.
    QByteArray readChunked()
    {
        // raw holds the bytes not yet parsed, and at is where the current size line starts. room
        // allows for the size lines and CRLFs as well as the body itself.
        QByteArray raw = std::move(pending_);
        QByteArray body;
        qsizetype at = 0;
        const qint64 room = maxReplyBytes_ + kMaxHead;
        for (;;) {
            qsizetype lineEnd = raw.indexOf("\r\n", at);
            while (lineEnd < 0) {
                if (raw.size() - at > kMaxHead)
                    throw tooLarge();
                if (!more(raw, room))
                    throw UserError(kSmsSendFailed, "سرويس پيامک اتصال را پيش از پايان پاسخ بست");
                lineEnd = raw.indexOf("\r\n", at);
            }
            bool ok = false;
            // The size is hexadecimal, and any ";extension" is dropped: "1a;x=y" gives 26.
            const qint64 size = raw.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                throw UserError(kSmsSendFailed, "پاسخ سرويس پيامک خوانده نشد");
            // The zero-size chunk ends the body; anything after it is not read.
            if (size == 0)
                return body;
            // Each chunk is counted against the ceiling before its bytes are waited for.
            if (body.size() + size > maxReplyBytes_)
                throw tooLarge();
            at = lineEnd + 2;
            // Waits for the chunk's data and its trailing CRLF.
            while (raw.size() < at + size + 2)
                if (!more(raw, room))
                    throw UserError(kSmsSendFailed, "سرويس پيامک اتصال را پيش از پايان پاسخ بست");
            body += raw.mid(at, size);
            at += size + 2;
            // Consumed bytes are removed so raw holds only what is not yet parsed, and at restarts
            // from 0.
            raw.remove(0, at);
            at = 0;
        }
    }

    QDeadlineTimer deadline_;
    int deadlineMs_;
    qint64 maxReplyBytes_;
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray pending_;
};

Answer post(const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& body,
    int deadlineMs, qint64 maxReplyBytes)
{
    // Each call builds a fresh Exchange, so its socket and deadline belong to this one request.
    return Exchange(deadlineMs, maxReplyBytes).post(url, headers, body);
}

} // namespace

bool IsPlainHttp(const QString& endpoint)
{
    // Only the scheme is compared, ignoring case and surrounding whitespace.
    return QUrl(endpoint.trimmed()).scheme().compare("http", Qt::CaseInsensitive) == 0;
}

QString SoapAction(const QString& xmlNamespace, const QString& operation)
{
    // No separator is added between the two parts, so the namespace must end with its own slash
    // for the action to read as namespace plus "SendSms".
    return xmlNamespace + operation;
}

QByteArray SendSmsEnvelope(
    const QString& xmlNamespace, const SmsConfig& account, const QString& number, const QString& message)
{
    // Lists the service's parameters in a fixed order. Only the user name, password, message,
    // number and domain come from the arguments; the rest are constants.
    const std::pair<const char*, QString> parameters[] = {
        {"cUserName", account.userName},
        {"cPassword", account.password},
        {"cBody", message},
        {"cSmsnumber", number},
        {"cGetid", "0"},
        {"nCMessage", "1"},
        {"nTypeSent", "1"},
        {"m_SchedulDate", ""},
        {"cDomainname", account.domain},
        {"cFromNumber", ""},
        {"nSpeedsms", "0"},
        {"nPeriodmin", "0"},
        {"cstarttime", ""},
        {"cEndTime", ""},
    };
    QString body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                   "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                   "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                   "<soap:Body><SendSms xmlns=\""
        + escaped(xmlNamespace) + "\">";
    // Parameter names are written as they are; only their values and the namespace are escaped.
    for (const auto& [name, value] : parameters)
        body += QString("<%1>%2</%1>").arg(QLatin1String(name), escaped(value));
    body += "</SendSms></soap:Body></soap:Envelope>";
    return body.toUtf8();
}

void PostSendSms(const SmsService& service, const SmsConfig& account, const QString& number,
    const QString& message, int deadlineMs, qint64 maxReplyBytes)
{
    const QUrl url(service.endpoint.trimmed());
    // Rejects an empty, invalid or hostless endpoint, and any scheme other than http or https,
    // before any connection is made.
    if (service.endpoint.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty()
        || (url.scheme() != "http" && url.scheme() != "https"))
        throw UserError(kSmsNoEndpoint);
    // The SOAPAction header carries the action in double quotes.
    const Answer answer = post(url,
        {{"Content-Type", "text/xml; charset=utf-8"},
            {"SOAPAction", ('"' + SoapAction(service.xmlNamespace, "SendSms") + '"').toUtf8()}},
        SendSmsEnvelope(service.xmlNamespace, account, number, message), deadlineMs, maxReplyBytes);
    // A fault's own text is preferred over the status, since SOAP 1.1 services report faults with
    // HTTP 500.
    const QString fault = faultText(answer.body);
    if (!fault.isEmpty())
        throw UserError(kSmsSendFailed, fault.toStdString());
    // Any status outside 200 to 299 without a fault text becomes "HTTP <status>".
    if (answer.status < 200 || answer.status >= 300)
        throw UserError(kSmsSendFailed, QString("HTTP %1").arg(answer.status).toStdString());
}

} // namespace qelvan::sms
