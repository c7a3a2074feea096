/*
 * Serves the portal's pages over HTTP or HTTPS. One catch-all Qt handler copies each request into
 * an HttpRequest and passes it to handle(). handle() picks a route, then checks the session, the
 * form token, the account, any forced password change and the route's permission, in that order,
 * before calling the page handler. Handlers build bodies with the page functions and wrap them
 * with page(), which adds the frame, the menu and the session's token. The session store, sign-in
 * limiter, cached permission catalogue, organisation name and per-day dashboard cache are shared
 * by all requests, while Context carries one request's state through the handlers.
 */
#include "portal/portal_server.h"

#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/database.h"
#include "payroll/payroll_report.h"
#include "portal/accounts.h"
#include "portal/html.h"
#include "portal/portal_data.h"
#include "portal/portal_pages.h"
#include "portal/roles.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslCertificate>
#include <QSslKey>

#include <cmath>
#include <optional>

namespace qelvan::portal {

namespace {

// Name of the session cookie: sessionCookie() writes it and cookieValue() reads it back on the
// next request.
constexpr const char* kCookie = "qelvan_session";
constexpr const char* kNoAccessMessage = "سطح دسترسي شما اين صفحه را باز نمي کند";
constexpr const char* kOwnRowsMessage = "شما فقط کارکرد خودتان را مي بينيد";
constexpr const char* kStaleFormMessage = "اين فرم ديگر معتبر نيست؛ صفحه را دوباره باز کنيد و از نو بفرستيد";

// Any method other than the five listed becomes "OTHER". No route has a handler for it, so a known
// path answers 405.
QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    default:
        return "OTHER";
    }
}

// Returns the value of the first cookie whose name matches exactly, or an empty array when there
// is none. For example, "a=1; qelvan_session=xyz" gives "xyz". The eq > 0 test skips parts with no
// '=' or with an empty name.
QByteArray cookieValue(const HttpRequest& r, const QByteArray& name)
{
    for (QByteArray part : r.headers.value("cookie").split(';')) {
        part = part.trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq > 0 && part.left(eq) == name)
            return part.mid(eq + 1);
    }
    return {};
}

QUrlQuery parseForm(const QByteArray& body)
{
    // Form encoding writes spaces as "+", which QUrlQuery leaves alone.
    QByteArray text = body;
    // A typed plus arrives as %2B, so this replace only affects encoded spaces: "a+b%2Bc" decodes
    // to "a b+c".
    text.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(text));
}

int32_t today()
{
    // floor drops the fraction of the day number, so every time within a day maps to the same
    // whole day.
    return static_cast<int32_t>(std::floor(TodayDayNumber()));
}

QString jalali(int32_t day)
{
    // Gives the day's text form, which the report form and the devices page show.
    return QString::fromStdString(DayNumberToJalali(day));
}

QString text(const UserError& e)
{
    // Pages show only the message, while the log lines in handle() and slip() use fullText().
    return QString::fromStdString(e.message());
}

} // namespace

// One Context exists per request. session points into sessions_ and is set to null whenever that
// session is removed or replaced, so page() does not read it afterwards. headers collects handler
// headers such as Set-Cookie, and handle() appends them to whatever response results.
struct PortalServer::Context {
    const HttpRequest& request;
    QString path;
    QUrlQuery form;
    Session* session = nullptr;
    std::optional<Account> account;
    QList<Permission> permissions;
    // Ids of the permissions granted to the account's role. It is filled only after every check
    // passes, so open routes and refusals get an empty menu.
    QSet<qint64> granted;
    QList<QPair<QByteArray, QByteArray>> headers;
    void header(const QByteArray& name, const QByteArray& value) { headers.append(qMakePair(name, value)); }
};

// One cached dashboard page per day; at is the clock time when body was last built or last tried.
struct PortalServer::DashboardEntry {
    int64_t at = 0;
    QString body; // the page's body, the same for everybody
};

// The session store and the sign-in limiter use the same clock from the options.
PortalServer::PortalServer(db::Database& db, PortalOptions options, QObject* parent)
    : QObject(parent)
    , db_(db)
    , options_(std::move(options))
    , sessions_(options_.sessions, options_.clock)
    , limiter_(options_.signIns, options_.clock)
    , http_(std::make_unique<QHttpServer>())
{
    // No routes are registered with QHttpServer, so every request lands in this handler and all
    // routing happens in handle().
    http_->setMissingHandler([this](const QHttpServerRequest& r, QHttpServerResponder&& responder) {
        HttpRequest request;
        request.method = methodName(r.method());
        request.path = r.url().path();
        request.query = r.query();
        // Header names are lowercased so that lookups such as "cookie" and "x-forwarded-for" match
        // whatever case the client sent.
        for (const auto& [name, value] : r.headers())
            request.headers.insert(name.toLower(), value);
        request.body = r.body();
        const QHostAddress peer = r.remoteAddress();
        request.address = peer.toString();
        if (!options_.trustedProxy.isNull() && peer.isEqual(options_.trustedProxy)) {
            const QList<QByteArray> forwarded = request.headers.value("x-forwarded-for").split(',');
            // Splitting a missing header yields one empty element, so last() always exists and an
            // empty value keeps the peer's address.
            if (!forwarded.last().trimmed().isEmpty())
                request.address = QString::fromLatin1(forwarded.last().trimmed());
        }
        const HttpResponse response = handle(request);
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
        responder.writeHeader("Content-Type", response.contentType);
        responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
        for (const auto& [name, value] : response.headers)
            responder.writeHeader(name, value);
        responder.writeBody(response.body);
    });
}

PortalServer::~PortalServer() = default;

// Throws UserError naming the file if the chain or key can't be read. On success it switches on
// Secure cookies and the Strict-Transport-Security header.
void PortalServer::useTls(const QString& certificateFile, const QString& keyFile)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificateFile);
    if (chain.isEmpty())
        throw UserError("گواهي TLS خوانده نشد", certificateFile.toStdString());
    QFile keyData(keyFile);
    if (!keyData.open(QIODevice::ReadOnly))
        throw UserError("کليد TLS خوانده نشد", keyFile.toStdString());
    QSslKey key(&keyData, QSsl::Rsa);
    if (key.isNull()) {
        // The RSA attempt has read the file, so it is rewound before the same bytes are tried as
        // an EC key.
        keyData.seek(0);
        key = QSslKey(&keyData, QSsl::Ec);
    }
    if (key.isNull())
        throw UserError("کليد TLS خوانده نشد", keyFile.toStdString());
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    http_->sslSetup(config);
    options_.secureCookies = true;
}

quint16 PortalServer::listen(const QHostAddress& address, quint16 port)
{
    // QHttpServer::listen returns the port actually bound, which matters when port 0 is passed; it
    // returns 0 on failure.
    return http_->listen(address, port);
}

// Each route has a path, a permission, a GET handler and a POST handler. A permission of "" makes
// the route open to anyone, nullptr requires only a signed-in account, and any other address
// requires that address's grant.
const QList<PortalServer::Route>& PortalServer::routes()
{
    using S = PortalServer;
    static const QList<Route> table{
        {address::kSignIn, "", &S::signInForm, &S::signIn},
        {address::kSignOut, nullptr, nullptr, &S::signOut},
        {address::kChangePassword, nullptr, &S::changePasswordForm, &S::changePassword},
        {address::kFeatures, address::kFeatures, &S::features, nullptr},
        {address::kHome, address::kHome, &S::home, nullptr},
        {address::kRoles, address::kRoles, &S::roles, nullptr},
        {address::kRoleList, address::kRoleList, &S::roleList, nullptr},
        {address::kRoleCreate, address::kRoleCreate, &S::roleCreateForm, &S::roleCreate},
        {address::kRoleUpdate, address::kRoleUpdate, &S::roleUpdateForm, &S::roleUpdate},
        {address::kRoleDelete, address::kRoleDelete, &S::roleDeleteForm, &S::roleDelete},
        {address::kOwnMonth, address::kOwnMonth, &S::ownMonth, nullptr},
        // A download is guarded by the page it belongs to.
        {address::kSlip, address::kOwnMonth, &S::slip, nullptr},
        {address::kDashboard, address::kDashboard, &S::dashboard, nullptr},
        {address::kPersonnelReport, address::kPersonnelReport, &S::personnelReport, nullptr},
        {address::kTrafficReport, address::kTrafficReport, &S::trafficReport, nullptr},
        {address::kDevices, address::kDevices, &S::devices, nullptr},
    };
    return table;
}

// The catalogue of addresses and the organisation's name change seldom; they
// are read again after a few seconds. A role's grants are read on every request.
const QList<Permission>& PortalServer::permissions()
{
    const int64_t now = options_.clock();
    // permissionsAt_ == 0 forces the first load, and after that the catalogue is reread once 5,000
    // clock units have passed. If the load throws, permissionsAt_ stays unchanged, so the next
    // call tries again.
    if (permissionsAt_ == 0 || now - permissionsAt_ >= 5'000) {
        permissions_ = LoadPermissions(db_);
        organisation_ = OrganisationName(db_);
        permissionsAt_ = now;
    }
    return permissions_;
}

QString PortalServer::organisation()
{
    // A failing read is swallowed so an error page can still be framed; the last name read is
    // returned, and it is empty if no read has ever succeeded.
    try {
        permissions();
    } catch (const UserError&) {
    }
    return organisation_;
}

void PortalServer::log(const QString& line) const
{
    if (!options_.log)
        return;
    // A typed user name must not start a line of its own.
    QString flat = line;
    // Control characters such as CR and LF become spaces, so "bob\nsigned in" is logged as one
    // line.
    for (QChar& c : flat)
        if (c.category() == QChar::Other_Control)
            c = ' ';
    options_.log(flat);
}

// Any UserError or other exception from the checks or the handler becomes an error page, and the
// shared security headers are then added to every response except the stylesheet.
HttpResponse PortalServer::handle(const HttpRequest& request)
{
    Context c{request, request.path, {}, nullptr, std::nullopt, {}, {}, {}};
    // A trailing slash is dropped except on the root, so "/Account/SignIn/" finds its route.
    if (c.path.size() > 1 && c.path.endsWith('/'))
        c.path.chop(1);
    HttpResponse response;
    try {
        // The form is parsed before any check because both the token check and the handlers read
        // it.
        if (request.method == "POST")
            c.form = parseForm(request.body);
        // The stylesheet needs no session and may be cached for a day. Returning here skips the
        // headers added at the end.
        if (c.path == address::kStyle && request.method == "GET") {
            response.contentType = "text/css; charset=utf-8";
            response.body = PortalCss().toUtf8();
            response.header("Cache-Control", "public, max-age=86400");
            return response;
        }
        // A session with personId 0 is an anonymous one, made to hold the sign-in form's token.
        c.session = sessions_.find(cookieValue(request, kCookie));
        const bool signedIn = c.session && c.session->personId != 0;
        if (c.path == "/" || c.path.isEmpty()) {
            response = redirect(signedIn ? address::kHome : address::kSignIn);
        } else {
            // Paths are compared case-insensitively, and the first matching route wins.
            const auto route = std::find_if(routes().begin(), routes().end(),
                [&](const Route& r) { return c.path.compare(r.path, Qt::CaseInsensitive) == 0; });
            // Only GET and POST have handlers, so HEAD and other methods on a known path get 405.
            const Handler handler = route == routes().end() ? nullptr
                : request.method == "GET"                   ? route->get
                : request.method == "POST"                  ? route->post
                                                            : nullptr;
            if (route == routes().end()) {
                response = message(c, 404, "صفحه پيدا نشد", "اين نشاني در پورتال نيست");
            } else if (!handler) {
                response = message(c, 405, "درخواست نادرست", "اين صفحه اين نوع درخواست را نمي پذيرد");
            } else if (route->permission && !*route->permission) {
                response = (this->*handler)(c);
            } else if (!signedIn) {
                response = request.method == "GET"
                    ? redirect(address::kSignIn)
                    : message(c, 401, "ورود لازم است", "مهلت ورود شما تمام شده است؛ دوباره وارد شويد");
            } else if (request.method == "POST"
                && !SameToken(c.form.queryItemValue("csrf").toLatin1(), c.session->csrf)) {
                log(QString("refused a form without its token: %1 from %2").arg(c.path, request.address));
                response = message(c, 403, "فرم نامعتبر", kStaleFormMessage);
            } else if ((c.account = LoadAccount(db_, c.session->personId)),
                !c.account || !c.account->active) {
                sessions_.remove(c.session->token);
                c.session = nullptr;
                c.account.reset();
                response = request.method == "GET"
                    ? redirect(address::kSignIn)
                    : message(c, 401, "ورود لازم است", "حساب شما ديگر فعال نيست");
            } else if (c.session->mustChangePassword && c.path != address::kChangePassword
                && c.path != address::kSignOut) {
                response = redirect(address::kChangePassword);
            } else {
                // The catalogue and grants are loaded only here, after every check, so a
                // nullptr-permission route such as change-password still gets a menu.
                c.permissions = permissions();
                c.granted = GrantedPermissions(db_, c.account->roleId);
                if (route->permission && !granted(c, route->permission))
                    response = message(c, 403, "دسترسي نداريد", kNoAccessMessage);
                else
                    response = (this->*handler)(c);
            }
        }
    } catch (const UserError& e) {
        log(QString("refused %1: %2").arg(c.path, QString::fromStdString(e.fullText())));
        response = message(c, 400, "خطا", text(e));
    } catch (const std::exception& e) {
        log(QString("failed %1: %2").arg(c.path, QString::fromUtf8(e.what())));
        response = message(c, 500, "خطا", "خطايي در پورتال رخ داد؛ دوباره امتحان کنيد");
    }
    response.headers += c.headers;
    response.header("X-Content-Type-Options", "nosniff");
    response.header("X-Frame-Options", "DENY");
    response.header("Referrer-Policy", "no-referrer");
    response.header("Content-Security-Policy",
        "default-src 'none'; style-src 'unsafe-inline'; img-src 'self' data:; form-action 'self'; "
        "frame-ancestors 'none'; base-uri 'none'");
    // Responses default to no-store unless a handler set its own Cache-Control.
    if (!std::any_of(response.headers.begin(), response.headers.end(),
            [](const auto& h) { return h.first == "Cache-Control"; }))
        response.header("Cache-Control", "no-store");
    // secureCookies is set by useTls, so this header is sent only over TLS.
    if (options_.secureCookies)
        response.header("Strict-Transport-Security", "max-age=31536000");
    return response;
}

// The address is looked up in the catalogue case-insensitively. It counts as granted if any entry
// with that address has its id in the role's grants, and an unknown address is never granted.
bool PortalServer::granted(Context& c, const char* permission) const
{
    for (const Permission& p : c.permissions)
        if (p.url.compare(permission, Qt::CaseInsensitive) == 0 && c.granted.contains(p.id))
            return true;
    return false;
}

QString PortalServer::form(Context& c, const QString& name) const
{
    return c.form.queryItemValue(name, QUrl::FullyDecoded);
}

QList<QString> PortalServer::formValues(Context& c, const QString& name) const
{
    return c.form.allQueryItemValues(name, QUrl::FullyDecoded);
}

QByteArray PortalServer::sessionCookie(const QByteArray& token, int64_t maxAgeMs) const
{
    // Max-Age is in seconds, so 1,800,000 ms gives 1800. An empty token with age 0 tells the
    // browser to drop the cookie.
    return QByteArray(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict; Max-Age="
        + QByteArray::number(maxAgeMs / 1000) + (options_.secureCookies ? "; Secure" : "");
}

HttpResponse PortalServer::page(Context& c, const QString& title, const QString& body, int status)
{
    PageFrame frame;
    frame.title = title;
    frame.organisation = organisation();
    // User name, token and menu appear only when both an account and a session are present. The
    // menu is left out while a password change is forced.
    if (c.account && c.session) {
        frame.userName = c.account->fullName;
        frame.csrf = QString::fromLatin1(c.session->csrf);
        if (!c.session->mustChangePassword)
            frame.menu = MenuHtml(c.permissions, c.granted);
    }
    frame.body = body;
    HttpResponse r;
    r.status = status;
    r.body = Page(frame).toUtf8();
    return r;
}

HttpResponse PortalServer::message(Context& c, int status, const QString& title, const QString& text)
{
    return page(c, title, MessageBody(title, text), status);
}

HttpResponse PortalServer::redirect(const QString& to)
{
    HttpResponse r;
    // 303 makes the browser follow with a GET, even after a POST.
    r.status = 303;
    r.header("Location", to.toUtf8());
    return r;
}

HttpResponse PortalServer::signInForm(Context& c)
{
    if (c.session && c.session->personId != 0)
        return redirect(address::kHome);
    // An existing anonymous session is reused; otherwise one is started. The cookie's lifetime is
    // renewed on each visit.
    Session* s = c.session ? c.session : &sessions_.startAnonymous();
    c.header("Set-Cookie", sessionCookie(s->token, sessions_.limits().anonymousMs));
    return page(c, "ورود", SignInBody(QString::fromLatin1(s->csrf), {}, {}));
}

HttpResponse PortalServer::signIn(Context& c)
{
    const QString user = form(c, "username").trimmed();
    const QString password = form(c, "password");
    // This route is open, so its token is checked here. A failed check starts a fresh anonymous
    // session and shows the form again with 403, keeping the typed user name but not the password.
    if (!c.session || c.session->personId != 0 || !SameToken(form(c, "csrf").toLatin1(), c.session->csrf)) {
        log(QString("refused a sign-in form without its token from %1").arg(c.request.address));
        Session& fresh = sessions_.startAnonymous();
        c.header("Set-Cookie", sessionCookie(fresh.token, sessions_.limits().anonymousMs));
        return page(c, "ورود", SignInBody(QString::fromLatin1(fresh.csrf), kStaleFormMessage, user), 403);
    }
    const QString csrf = QString::fromLatin1(c.session->csrf);
    if (const int64_t wait = limiter_.waitFor(user, c.request.address); wait > 0) {
        log(QString("refused sign-in of %1 from %2: too many failures").arg(user, c.request.address));
        // The wait is rounded up to whole minutes with a minimum of 1: a wait of 61,000 gives
        // (61,000 + 59,999) / 60,000 = 2.
        const auto minutes = std::max<int64_t>(1, (wait + 59'999) / 60'000);
        return page(c, "ورود",
            SignInBody(csrf,
                QString("تلاش هاي ناموفق زياد بوده است؛ %1 دقيقه ديگر دوباره امتحان کنيد").arg(minutes),
                user),
            429);
    }
    try {
        const SignInResult result = SignIn(db_, user, password);
        limiter_.succeeded(user);
        // The anonymous session's token is passed in and the returned session's token goes into
        // the cookie with the absolute lifetime. c.session is dropped so nothing later reads the
        // anonymous one.
        Session& s = sessions_.signIn(c.session->token, result.account.personId, result.mustChangePassword);
        c.session = nullptr;
        c.header("Set-Cookie", sessionCookie(s.token, sessions_.limits().absoluteMs));
        log(QString("signed in: employee %1 from %2").arg(result.account.personId).arg(c.request.address));
        return redirect(result.mustChangePassword ? address::kChangePassword : address::kHome);
    } catch (const UserError& e) {
        // A failure is counted against both the user name and the address.
        limiter_.failed(user, c.request.address);
        log(QString("failed sign-in of %1 from %2").arg(user, c.request.address));
        return page(c, "ورود", SignInBody(csrf, text(e), user), 401);
    }
}

HttpResponse PortalServer::signOut(Context& c)
{
    // Sign-out requires a signed-in session, so c.session is set here.
    sessions_.remove(c.session->token);
    c.session = nullptr;
    c.account.reset();
    c.header("Set-Cookie", sessionCookie("", 0));
    return redirect(address::kSignIn);
}

HttpResponse PortalServer::changePasswordForm(Context& c)
{
    return page(c, "تغيير کلمه عبور",
        ChangePasswordBody(QString::fromLatin1(c.session->csrf), {}, c.session->mustChangePassword));
}

HttpResponse PortalServer::changePassword(Context& c)
{
    const QString csrf = QString::fromLatin1(c.session->csrf);
    // Limited by the account's own user name, so the same limiter that guards sign-in also guards
    // repeated guesses here.
    if (limiter_.waitFor(c.account->userName, c.request.address) > 0)
        return page(c, "تغيير کلمه عبور",
            ChangePasswordBody(csrf, "تلاش هاي ناموفق زياد بوده است؛ کمي بعد دوباره امتحان کنيد",
                c.session->mustChangePassword),
            429);
    try {
        ChangePassword(db_, c.account->personId, form(c, "current"), form(c, "fresh"), form(c, "repeated"));
    } catch (const UserError& e) {
        // Only a wrong current password counts as a failed attempt; other refusals, such as a
        // mismatched repeat, do not.
        if (e.message() == kWrongCurrentPasswordMessage)
            limiter_.failed(c.account->userName, c.request.address);
        return page(
            c, "تغيير کلمه عبور", ChangePasswordBody(csrf, text(e), c.session->mustChangePassword), 400);
    }
    c.session->mustChangePassword = false;
    // The session store is told to remove the person's sessions, with this session's token passed
    // along.
    sessions_.removePerson(c.account->personId, c.session->token);
    log(QString("password changed: employee %1").arg(c.account->personId));
    return redirect(address::kHome);
}

HttpResponse PortalServer::features(Context&)
{
    return redirect(address::kHome);
}

HttpResponse PortalServer::home(Context& c)
{
    QString links;
    // A link is listed only if it has an address other than home or features, is granted, is
    // served by a GET route and is marked for the menu.
    for (const Permission& p : c.permissions)
        if (!p.url.isEmpty() && p.url != address::kHome && p.url != address::kFeatures
            && c.granted.contains(p.id)
            && std::any_of(routes().begin(), routes().end(),
                [&](const Route& r) { return p.url.compare(r.path, Qt::CaseInsensitive) == 0 && r.get; })
            && p.showInMenu)
            links += "<a href=\"" + Escape(p.url) + "\">" + Escape(p.title) + "</a>";
    std::optional<OwnMonth> month;
    // The month panel is loaded only for those granted the own-month page, using ParseMonth with
    // an empty text.
    if (granted(c, address::kOwnMonth))
        month = LoadOwnMonth(db_, c.account->personId, ParseMonth({}));
    return page(c, "صفحه اصلي", HomeBody(*c.account, links, month ? &*month : nullptr));
}

int PortalServer::otherPerson(Context& c, const QString& value, HttpResponse& refusal)
{
    // Returns the person to show, or -1 with refusal filled in. An empty value or the caller's own
    // id returns the caller at once.
    if (value.isEmpty())
        return c.account->personId;
    bool ok = false;
    const int id = value.toInt(&ok);
    if (ok && id == c.account->personId)
        return id;
    // Another employee's month belongs to those who may see everybody's.
    if (!granted(c, address::kPersonnelReport)) {
        log(QString("refused employee %1 the month of %2").arg(c.account->personId).arg(value));
        refusal = message(c, 403, "دسترسي نداريد", kOwnRowsMessage);
        return -1;
    }
    if (!ok || !LoadAccount(db_, id)) {
        refusal = message(c, 404, "پيدا نشد", "کارمندي با اين شناسه وجود ندارد");
        return -1;
    }
    return id;
}

HttpResponse PortalServer::ownMonth(Context& c)
{
    HttpResponse refusal;
    const int person = otherPerson(c, c.request.query.queryItemValue("person", QUrl::FullyDecoded), refusal);
    if (person < 0)
        return refusal;
    const Month month = ParseMonth(c.request.query.queryItemValue("month", QUrl::FullyDecoded));
    // otherPerson has already confirmed that this account exists.
    const Account shown = person == c.account->personId ? *c.account : *LoadAccount(db_, person);
    const OwnMonth data = LoadOwnMonth(db_, person, month);
    return page(c, "کارکرد " + month.title(), OwnMonthBody(shown, data, person != c.account->personId));
}

HttpResponse PortalServer::slip(Context& c)
{
    HttpResponse refusal;
    const int person = otherPerson(c, c.request.query.queryItemValue("person", QUrl::FullyDecoded), refusal);
    if (person < 0)
        return refusal;
    const Month month = ParseMonth(c.request.query.queryItemValue("month", QUrl::FullyDecoded));
    QByteArray pdf;
    try {
        pdf = SlipPdf(db_, person, month);
    } catch (const UserError& e) {
        // Having no slips gives a 404 with the message. Any other refusal is logged in full, and
        // the page shows only a general text.
        if (e.message() == payroll::kNoSlipsMessage)
            return message(c, 404, "فيش حقوقي", text(e));
        // Other refusals name files of the server.
        log(QString("no slip: %1").arg(QString::fromStdString(e.fullText())));
        return message(c, 500, "فيش حقوقي", "فيش حقوقي ساخته نشد؛ به کارگزيني خبر دهيد");
    }
    HttpResponse r;
    r.contentType = "application/pdf";
    r.body = pdf;
    r.header("Content-Disposition",
        "attachment; filename=\"slip-" + month.text().replace('/', '-').toLatin1() + ".pdf\"");
    return r;
}

// The dashboard covers everybody: its page is made at most once per refresh
// time, on a worker with a connection of its own, while the last one is served,
// so that a refresh never holds up the requests behind it.
QString PortalServer::cachedDashboard(int32_t day)
{
    const int64_t now = options_.clock();
    const auto it = dashboards_.find(day);
    // A day's first request builds its page in this request; if that throws, nothing is cached and
    // handle() answers with an error.
    if (it == dashboards_.end()) {
        // Once more than 64 days are cached, the whole cache is emptied before the new day is
        // added.
        if (dashboards_.size() > 64) {
            dashboards_.clear();
        }
        auto entry = std::make_shared<DashboardEntry>();
        entry->body = DashboardBody(LoadDashboard(db_, day));
        entry->at = now;
        dashboards_.insert(day, entry);
        return entry->body;
    }
    // Holding its own copy of the pointer keeps the entry alive while it is rebuilt.
    const std::shared_ptr<DashboardEntry> entry = *it;
    if (now - entry->at >= options_.dashboardMs) {
        // Built here, on the server's own connection: a second connection
        // reading beside it stalled every other page for the length of the build.
        try {
            entry->body = DashboardBody(LoadDashboard(db_, day));
        } catch (const std::exception& e) {
            log(QString("dashboard not refreshed: %1").arg(QString::fromUtf8(e.what())));
        }
        entry->at = now;
    }
    return entry->body;
}

HttpResponse PortalServer::dashboard(Context& c)
{
    const QString date = c.request.query.queryItemValue("date", QUrl::FullyDecoded).trimmed();
    // Without a date the page covers today; a date that ParseDay rejects with UserError becomes a
    // 400 page in handle().
    const int32_t day = date.isEmpty() ? today() : calc::ParseDay(date);
    return page(c, "داشبورد", cachedDashboard(day));
}

HttpResponse PortalServer::devices(Context& c)
{
    // The devices page always covers today, whatever query is sent.
    const int32_t day = today();
    return page(c, "دستگاه هاي فعال", "<h1>دستگاه ها</h1>" + DevicesBody(LoadDevices(db_, day), jalali(day)));
}

HttpResponse PortalServer::personnelReport(Context& c)
{
    return scopedReport(c, false);
}

HttpResponse PortalServer::trafficReport(Context& c)
{
    return scopedReport(c, true);
}

HttpResponse PortalServer::scopedReport(Context& c, bool traffic)
{
    const QUrlQuery& q = c.request.query;
    ReportForm f;
    f.action = traffic ? address::kTrafficReport : address::kPersonnelReport;
    f.from = q.queryItemValue("from", QUrl::FullyDecoded);
    f.to = q.queryItemValue("to", QUrl::FullyDecoded);
    f.group = q.queryItemValue("group", QUrl::FullyDecoded);
    f.code = q.queryItemValue("code", QUrl::FullyDecoded);
    f.groups = LoadGroups(db_);
    // Any "from" item, even an empty one, counts as a request for data and goes on to
    // ReadSelection.
    const bool asked = q.hasQueryItem("from");
    if (!asked) {
        // The first visit shows the form filled in from the first day of today's month to today,
        // with no data yet.
        f.from = MonthOf(today()).days.firstText();
        f.to = jalali(today());
    }
    const QString title = traffic ? "گزارش تردد" : "گزارش کارکرد پرسنل";
    QString body = "<h1>" + Escape(title) + "</h1>" + ReportFormHtml(f);
    if (!asked)
        return page(c, title, body + "<p class=\"note\">دوره و افراد را انتخاب کنيد.</p>");
    calc::WorkSelection selection;
    try {
        // A selection error shows the form again with the message and status 400.
        selection = ReadSelection(db_, f.from, f.to, f.group, f.code);
    } catch (const UserError& e) {
        return page(
            c, title, body + "<div class=\"error\" role=\"alert\">" + Escape(text(e)) + "</div>", 400);
    }
    const reports::Dataset data = traffic
        ? LoadReportDataset(db_, "IOPersonTraffic", "frxDBRepReportTraffic", selection)
        : LoadReportDataset(db_, "IOSUMPersonKarkard", "frxDBRepSUMKarkard", selection);
    // format=csv returns a download of the same data instead of the page.
    if (q.queryItemValue("format") == "csv") {
        HttpResponse r;
        r.contentType = "text/csv; charset=utf-8";
        r.body = traffic ? TrafficCsv(data) : PersonTotalsCsv(data);
        r.header("Content-Disposition",
            QByteArray("attachment; filename=\"") + (traffic ? "traffic" : "personnel") + ".csv\"");
        return r;
    }
    return page(c, title, body + (traffic ? TrafficTable(data) : PersonTotalsTable(data)));
}

HttpResponse PortalServer::roles(Context& c)
{
    QString body = "<h1>سطح دسترسي</h1>";
    // The create link and the list each depend on their own grant, and the list's edit and delete
    // links depend on theirs.
    if (granted(c, address::kRoleCreate))
        body += "<p><a href=\"" + QString(address::kRoleCreate) + "\">سطح دسترسي تازه</a></p>";
    if (granted(c, address::kRoleList))
        body
            += RolesTable(ListRoles(db_), granted(c, address::kRoleUpdate), granted(c, address::kRoleDelete));
    else
        body += "<p class=\"note\">ديدن ليست سطح هاي دسترسي براي شما باز نيست.</p>";
    return page(c, "سطح دسترسي", body);
}

HttpResponse PortalServer::roleList(Context& c)
{
    return page(c, "ليست سطح دسترسي",
        "<h1>ليست سطح دسترسي</h1>"
            + RolesTable(ListRoles(db_), granted(c, address::kRoleUpdate), granted(c, address::kRoleDelete)));
}

namespace {

// An id or permission that doesn't parse becomes 0. active is true only for the exact value "1",
// and the title and code are trimmed.
Role roleFromForm(const QUrlQuery& form)
{
    Role role;
    role.id = form.queryItemValue("id").toLongLong();
    role.title = form.queryItemValue("title", QUrl::FullyDecoded).trimmed();
    role.code = form.queryItemValue("code", QUrl::FullyDecoded).trimmed();
    role.active = form.queryItemValue("active") == "1";
    for (const QString& v : form.allQueryItemValues("permission"))
        role.permissions.insert(v.toLongLong());
    return role;
}

} // namespace

HttpResponse PortalServer::roleCreateForm(Context& c)
{
    return page(c, "سطح دسترسي تازه",
        RoleFormBody(Role{}, c.permissions, QString::fromLatin1(c.session->csrf), {}, address::kRoleCreate));
}

HttpResponse PortalServer::roleCreate(Context& c)
{
    Role role = roleFromForm(c.form);
    // Any posted id is cleared, so the save always takes the create path and logs "made".
    role.id = 0;
    return saveRole(c, role, "سطح دسترسي تازه", address::kRoleCreate);
}

HttpResponse PortalServer::saveRole(
    Context& c, const Role& role, const QString& title, const char* formAddress)
{
    try {
        // On refusal the form is shown again with the submitted values and status 400. On success
        // the browser is sent to the roles page if granted, otherwise home.
        const qint64 id = SaveRole(db_, role);
        log(QString(role.id == 0 ? "role %1 made by employee %2" : "role %1 changed by employee %2")
                .arg(id)
                .arg(c.account->personId));
    } catch (const UserError& e) {
        return page(c, title,
            RoleFormBody(role, c.permissions, QString::fromLatin1(c.session->csrf), text(e), formAddress),
            400);
    }
    return redirect(granted(c, address::kRoles) ? address::kRoles : address::kHome);
}

HttpResponse PortalServer::roleUpdateForm(Context& c)
{
    const std::optional<Role> role = LoadRole(db_, c.request.query.queryItemValue("id").toLongLong());
    if (!role)
        return message(c, 404, "پيدا نشد", kUnknownRoleMessage);
    return page(c, "ويرايش سطح دسترسي",
        RoleFormBody(*role, c.permissions, QString::fromLatin1(c.session->csrf), {}, address::kRoleUpdate));
}

HttpResponse PortalServer::roleUpdate(Context& c)
{
    const Role role = roleFromForm(c.form);
    // An update needs an id that names an existing role; otherwise the answer is 404 with nothing
    // saved.
    if (role.id == 0 || !LoadRole(db_, role.id))
        return message(c, 404, "پيدا نشد", kUnknownRoleMessage);
    return saveRole(c, role, "ويرايش سطح دسترسي", address::kRoleUpdate);
}

HttpResponse PortalServer::roleDeleteForm(Context& c)
{
    const std::optional<Role> role = LoadRole(db_, c.request.query.queryItemValue("id").toLongLong());
    if (!role)
        return message(c, 404, "پيدا نشد", kUnknownRoleMessage);
    return page(c, "حذف سطح دسترسي", DeleteRoleBody(*role, QString::fromLatin1(c.session->csrf), {}));
}

HttpResponse PortalServer::roleDelete(Context& c)
{
    // The id comes from the posted form here, while the confirmation page reads it from the query.
    const std::optional<Role> role = LoadRole(db_, form(c, "id").toLongLong());
    if (!role)
        return message(c, 404, "پيدا نشد", kUnknownRoleMessage);
    try {
        DeleteRole(db_, role->id);
        log(QString("role %1 removed by employee %2").arg(role->id).arg(c.account->personId));
    } catch (const UserError& e) {
        return page(
            c, "حذف سطح دسترسي", DeleteRoleBody(*role, QString::fromLatin1(c.session->csrf), text(e)), 400);
    }
    return redirect(granted(c, address::kRoles) ? address::kRoles : address::kHome);
}

} // namespace qelvan::portal
