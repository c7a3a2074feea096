#pragma once

#include "portal/roles.h"
#include "portal/sessions.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QHttpServer;

namespace qelvan::db {
class Database;
}

namespace qelvan::portal {

struct PortalOptions {
    SessionLimits sessions;
    SignInLimits signIns;
    Clock clock = SteadyClock();
    // Cookies only over HTTPS: on with TLS, or behind a proxy that ends TLS.
    bool secureCookies = false;
    // Requests from this peer are taken from X-Forwarded-For's last address.
    QHostAddress trustedProxy;
    // The dashboard is read again after this long (it covers everybody).
    int64_t dashboardMs = 10'000;
    // One line per sign-in, refusal and failure; never a password or token.
    std::function<void(const QString&)> log;
};

// A request as the portal reads it, apart from the HTTP server.
struct HttpRequest {
    QByteArray method; // GET, POST, ...
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QString address; // the client, after a trusted proxy
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    void header(const QByteArray& name, const QByteArray& value) { headers.append(qMakePair(name, value)); }
};

// The web portal on one database connection, used only from the thread that
// made it. Every route is guarded on each request by the permission of its
// address through the employee's role.
class PortalServer : public QObject {
public:
    PortalServer(db::Database& db, PortalOptions options, QObject* parent = nullptr);
    ~PortalServer() override;

    // Throws UserError when the files cannot be read.
    void useTls(const QString& certificateFile, const QString& keyFile);
    // The port listened on; 0 when the address cannot be bound.
    quint16 listen(const QHostAddress& address, quint16 port);

    HttpResponse handle(const HttpRequest& request);

private:
    struct Context;
    using Handler = HttpResponse (PortalServer::*)(Context&);
    struct Route {
        const char* path;
        const char* permission; // nullptr: any signed-in employee
        Handler get;
        Handler post;
    };
    static const QList<Route>& routes();

    HttpResponse page(Context& c, const QString& title, const QString& body, int status = 200);
    HttpResponse message(Context& c, int status, const QString& title, const QString& text);
    HttpResponse redirect(const QString& to);
    bool granted(Context& c, const char* permission) const;
    QString form(Context& c, const QString& name) const;
    QList<QString> formValues(Context& c, const QString& name) const;
    QByteArray sessionCookie(const QByteArray& token, int64_t maxAgeMs) const;

    HttpResponse signInForm(Context& c);
    HttpResponse signIn(Context& c);
    HttpResponse signOut(Context& c);
    HttpResponse changePasswordForm(Context& c);
    HttpResponse changePassword(Context& c);
    HttpResponse features(Context& c);
    HttpResponse home(Context& c);
    HttpResponse ownMonth(Context& c);
    HttpResponse slip(Context& c);
    HttpResponse dashboard(Context& c);
    HttpResponse personnelReport(Context& c);
    HttpResponse trafficReport(Context& c);
    HttpResponse devices(Context& c);
    HttpResponse roles(Context& c);
    HttpResponse roleList(Context& c);
    HttpResponse roleCreateForm(Context& c);
    HttpResponse roleCreate(Context& c);
    HttpResponse roleUpdateForm(Context& c);
    HttpResponse roleUpdate(Context& c);
    // Saves a role of the form; a refusal shows the form again with the reason.
    HttpResponse saveRole(Context& c, const Role& role, const QString& title, const char* formAddress);
    HttpResponse roleDeleteForm(Context& c);
    HttpResponse roleDelete(Context& c);

    HttpResponse scopedReport(Context& c, bool traffic);
    int otherPerson(Context& c, const QString& value, HttpResponse& refusal);
    QString cachedDashboard(int32_t day);
    const QList<Permission>& permissions();
    QString organisation();
    void log(const QString& line) const;

    db::Database& db_;
    PortalOptions options_;
    SessionStore sessions_;
    SignInLimiter limiter_;
    std::unique_ptr<QHttpServer> http_;
    struct DashboardEntry;
    QHash<int32_t, std::shared_ptr<DashboardEntry>> dashboards_;
    QList<Permission> permissions_;
    QString organisation_;
    int64_t permissionsAt_ = 0;
};

} // namespace qelvan::portal
