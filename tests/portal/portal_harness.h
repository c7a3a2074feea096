#pragma once

// The portal on its own thread and connection, driven over HTTP by a small
// blocking client with a cookie jar, as a browser would.

#include "portal/portal_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace qelvan::testing {

// A clock the test moves by hand.
struct ManualClock {
    std::atomic<int64_t> now{1'000'000};
    void advanceMinutes(int64_t minutes) { now += minutes * 60'000; }
};

class PortalHarness {
public:
    PortalHarness(const QString& connectionString, portal::PortalOptions options = {});
    ~PortalHarness();
    quint16 port() const { return port_; }
    ManualClock& clock() { return clock_; }
    // Every line the portal logged so far.
    QStringList logLines();

private:
    class Thread;
    ManualClock clock_;
    std::unique_ptr<Thread> thread_;
    quint16 port_ = 0;
    std::mutex logMutex_;
    QStringList log_;
};

struct Reply {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    QByteArray header(const QByteArray& name) const;
    QString text() const { return QString::fromUtf8(body); }
    // The value of the hidden csrf field of the page's first form.
    QString csrf() const;
};

class HttpClient {
public:
    explicit HttpClient(quint16 port, QByteArray forwardedFor = {});
    Reply get(const QString& pathAndQuery);
    Reply post(const QString& path, const QList<QPair<QString, QString>>& fields);
    // Signs in through the form; returns the reply to the form's post.
    Reply signIn(const QString& user, const QString& password);
    QByteArray cookie() const { return cookie_; }
    void setCookie(const QByteArray& value) { cookie_ = value; }
    // The last Set-Cookie header seen, whole.
    QByteArray lastSetCookie() const { return lastSetCookie_; }

private:
    Reply send(const QByteArray& method, const QString& path, const QByteArray& body);

    quint16 port_;
    QByteArray forwardedFor_;
    QByteArray cookie_;
    QByteArray lastSetCookie_;
};

} // namespace qelvan::testing
