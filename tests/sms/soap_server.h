/*
 * Loopback HTTP servers for the SMS tests. LoopbackListener runs a QTcpServer on its own thread
 * and hands the accepted connections, one at a time, to a serve callback. LoopbackSoapServer reads
 * one request using its Content-Length, records it under a mutex, and answers with either a SOAP
 * success or a 500 fault. MisbehavingSoapServer answers with a reply that never ends, one that
 * announces a huge size, or one that drips, and counts the bytes it sent. Each server declares its
 * listener last: the thread starts only once the other members exist, and it is stopped and joined
 * before they are destroyed.
 */
#pragma once

// A SOAP service on loopback for the tests: records every request and
// answers with a fault for the numbers it is told to refuse.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace qelvan::testing {

struct SoapRequest {
    QByteArray head; // request line and headers
    QByteArray body;
};

// A server on loopback in a thread of its own: each connection goes to
// serve in turn until the listener is destroyed.
class LoopbackListener {
public:
    // Blocks until the thread has started listening and published its port, so url() is valid as
    // soon as construction ends. `ready` lives on the constructor's stack, and the thread uses it
    // only before the constructor returns.
    explicit LoopbackListener(std::function<void(QTcpSocket&)> serve)
        : serve_(std::move(serve))
    {
        std::atomic<bool> ready{false};
        thread_ = std::thread([this, &ready] {
            QTcpServer server;
            // No port is given, so the system picks a free one.
            server.listen(QHostAddress::LocalHost);
            port_ = server.serverPort();
            ready = true;
            while (!done_) {
                // The 50 ms wait lets the loop notice done_ quickly. The destructor's join
                // therefore waits about that long, plus any serve still running.
                if (!server.waitForNewConnection(50))
                    continue;
                QTcpSocket* socket = server.nextPendingConnection();
                serve_(*socket);
                // Each connection is freed once it has been served.
                delete socket;
            }
        });
        while (!ready)
            std::this_thread::yield();
    }
    ~LoopbackListener()
    {
        done_ = true;
        thread_.join();
    }

    quint16 port() const { return port_; }
    // Lets a serve callback stop a long reply once the listener is being destroyed.
    bool stopping() const { return done_; }

private:
    std::function<void(QTcpSocket&)> serve_;
    std::atomic<bool> done_{false};
    std::atomic<quint16> port_{0};
    std::thread thread_; // last: started when the rest is ready
};

class LoopbackSoapServer {
public:
    explicit LoopbackSoapServer(QStringList refusedNumbers = {})
        : refused_(std::move(refusedNumbers))
    {
    }

    QString url() const { return QString("http://127.0.0.1:%1/sms/service.asmx").arg(listener_.port()); }
    std::vector<SoapRequest> requests() const
    {
        QMutexLocker lock(&mutex_);
        return requests_;
    }

private:
    // Reads until the blank line ending the headers, then until Content-Length more bytes have
    // arrived, or until 3 s pass with no data.
    void serve(QTcpSocket& socket)
    {
        QByteArray data;
        qsizetype headEnd = -1;
        qsizetype length = 0;
        while (socket.waitForReadyRead(3000)) {
            data += socket.readAll();
            // The headers are searched and parsed only once. mid(15) skips the 15 characters of
            // "content-length:", which is matched in any case.
            if (headEnd < 0 && (headEnd = data.indexOf("\r\n\r\n")) >= 0) {
                for (const QByteArray& line : data.left(headEnd).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
            }
            // For 120 header bytes and a length of 500, the read stops once 624 bytes have
            // arrived: 120 + 4 + 500.
            if (headEnd >= 0 && data.size() >= headEnd + 4 + length)
                break;
        }
        SoapRequest r{data.left(headEnd), data.mid(headEnd + 4, length)};
        bool refuse = false;
        // Matches the exact raw element text, so a refused number only counts when it appears
        // unescaped and without attributes inside cSmsnumber.
        for (const QString& n : refused_)
            refuse = refuse || r.body.contains(("<cSmsnumber>" + n + "</cSmsnumber>").toUtf8());
        {
            QMutexLocker lock(&mutex_);
            requests_.push_back(r);
        }
        // The fault's faultstring is the text the tests look for in a failure reason.
        const QByteArray answer = refuse
            ? QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
                         "<faultcode>soap:Server</faultcode><faultstring>شماره مسدود است</faultstring>"
                         "</soap:Fault></soap:Body></soap:Envelope>")
            : QByteArray(
                "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                "<SendSmsResponse xmlns=\"http://example.test/sms/\"><SendSmsResult>1</SendSmsResult>"
                "</SendSmsResponse></soap:Body></soap:Envelope>");
        // A fault goes out with status 500 and a success with 200, as SOAP 1.1 over HTTP does.
        socket.write((refuse ? "HTTP/1.1 500 Internal Server Error\r\n" : "HTTP/1.1 200 OK\r\n"));
        socket.write("Content-Type: text/xml; charset=utf-8\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
        socket.waitForBytesWritten(3000);
        // The reply said Connection: close, so the server closes and waits up to 1 s for the
        // socket to finish.
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(1000);
    }

    QStringList refused_;
    mutable QMutex mutex_;
    std::vector<SoapRequest> requests_;
    LoopbackListener listener_{[this](QTcpSocket& socket) { serve(socket); }};
};

// A service that answers every request badly: with a reply that never ends,
// one that announces 600 MB, or one that trickles a byte every 200 ms. It
// gives up on a client that went away, and counts what it sent.
class MisbehavingSoapServer {
public:
    enum class Mode { Endless, AnnouncedHuge, Drip };

    explicit MisbehavingSoapServer(Mode mode)
        : mode_(mode)
    {
    }

    QString url() const { return QString("http://127.0.0.1:%1/sms/service.asmx").arg(listener_.port()); }
    qint64 bytesSent() const { return sent_; }

private:
    // Reads only the request headers, ignores any body, and never records the request.
    void serve(QTcpSocket& socket)
    {
        QByteArray request;
        while (!request.contains("\r\n\r\n") && socket.waitForReadyRead(3000))
            request += socket.readAll();
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n";
        // 629145600 bytes is 600 × 1024 × 1024.
        if (mode_ == Mode::AnnouncedHuge)
            head += "Content-Length: 629145600\r\n";
        // Drip announces 1000 bytes but sends them one at a time. Endless announces no length, so
        // its body runs until the connection closes.
        if (mode_ == Mode::Drip)
            head += "Content-Length: 1000\r\n";
        socket.write(head + "\r\n<?xml version=\"1.0\"?>");
        socket.waitForBytesWritten(1000);
        const QByteArray chunk(64 * 1024, 'x');
        QElapsedTimer running;
        running.start();
        // Never more than a minute, nor after the test has ended.
        while (!listener_.stopping() && running.elapsed() < 60000
            && socket.state() == QAbstractSocket::ConnectedState) {
            if (mode_ == Mode::Drip) {
                // The 200 ms wait both paces the drip and notices when the client hangs up.
                if (socket.write("x", 1) != 1 || !socket.waitForBytesWritten(1000))
                    break;
                sent_ += 1;
                if (socket.waitForDisconnected(200))
                    break;
                continue;
            }
            // Sends 64 KiB at a time. A short write, or a flush that stalls for over 1 s, ends the
            // reply.
            if (socket.write(chunk) != chunk.size() || !socket.waitForBytesWritten(1000))
                break;
            sent_ += chunk.size();
        }
        // Drops the connection at once, without flushing what is still queued.
        socket.abort();
    }

    Mode mode_;
    // Atomic because the test thread reads it while the server thread adds to it.
    std::atomic<qint64> sent_{0};
    LoopbackListener listener_{[this](QTcpSocket& socket) { serve(socket); }};
};

} // namespace qelvan::testing
