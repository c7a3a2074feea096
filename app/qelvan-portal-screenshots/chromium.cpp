/*
 * Starts a headless browser as a child process, reads the DevTools WebSocket address it prints on
 * stderr, and then sends JSON commands over that socket. Every command goes through call, which
 * stamps a rising id and spins the event loop until the reply with that id comes back. The socket
 * handler sorts incoming messages into replies (those with an id) and events, and navigate and
 * evaluateAndWait scan the events for the page's load. start must succeed before any other method,
 * because call needs the socket and the attached page session.
 */
#include "chromium.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QWebSocket>

#include <stdexcept>

namespace qelvan::browser {

namespace {

// Upper bound for every wait in this file: the browser's startup line, the socket connection, each
// reply and each page load.
constexpr int kTimeoutMs = 60'000;

// Runs the event loop until `done` holds or the time is up.
template <typename Done> bool spin(Done done, int timeoutMs = kTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns true at once;
    // false means the time ran out first.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // A short nested loop delivers pending socket and process signals, then quits after 10 ms
        // so the condition is checked again.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace

QString Chromium::executable()
{
    // The environment variable wins over the PATH search, which tries the three names in this
    // order and takes the first one found.
    const QString given = qEnvironmentVariable("QELVAN_CHROMIUM");
    if (!given.isEmpty())
        return given;
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

Chromium::Chromium() = default;

Chromium::~Chromium()
{
    // The socket is closed before the browser is stopped; terminate gets five seconds before kill
    // is used.
    if (socket_)
        socket_->close();
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
}

bool Chromium::start(QString* error)
{
    const QString program = executable();
    if (program.isEmpty()) {
        *error = "chromium is not installed";
        return false;
    }
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 lets the browser choose a free debugging port, whose address is read from its stderr
    // below; the profile sits in a temporary folder, so each run starts empty.
    process_.start(program,
        {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
            "--hide-scrollbars", "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
            "--user-data-dir=" + profile_.path(), "about:blank"});
    if (!process_.waitForStarted(10000)) {
        *error = "chromium did not start";
        return false;
    }
    QString endpoint;
    QByteArray output;
    static const QRegularExpression listening("DevTools listening on (ws://\\S+)");
    // stderr is gathered across polls because the announcing line may arrive in pieces; the wait
    // also ends if the browser exits.
    spin([&] {
        output += process_.readAllStandardError();
        const auto m = listening.match(QString::fromUtf8(output));
        if (m.hasMatch())
            endpoint = m.captured(1);
        return !endpoint.isEmpty() || process_.state() == QProcess::NotRunning;
    });
    if (endpoint.isEmpty()) {
        *error = "chromium gave no DevTools address: " + QString::fromUtf8(output.left(500));
        return false;
    }
    socket_ = std::make_unique<QWebSocket>();
    // Messages carrying an id answer a call; the others are protocol events, kept in arrival order
    // for waitForLoad.
    QObject::connect(socket_.get(), &QWebSocket::textMessageReceived, [this](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        (message.contains("id") ? replies_ : events_).append(message);
    });
    socket_->open(QUrl(endpoint));
    if (!spin([&] { return socket_->state() == QAbstractSocket::ConnectedState; })) {
        *error = "no DevTools connection";
        return false;
    }
    // Creating a page and attaching to it with flatten gives the session id that call adds to
    // later non-Target commands; from here on, failures throw from call instead of returning
    // false.
    const QString target = call("Target.createTarget", {{"url", "about:blank"}}).value("targetId").toString();
    session_ = call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}})
                   .value("sessionId")
                   .toString();
    // Page.enable makes the browser send Page.loadEventFired, which waitForLoad depends on.
    call("Page.enable");
    call("Runtime.enable");
    return true;
}

QJsonObject Chromium::call(const QString& method, const QJsonObject& params)
{
    // Ids rise by one per call, so a reply is matched to its call by id even when events arrive in
    // between.
    const int id = nextId_++;
    QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
    if (!session_.isEmpty() && !method.startsWith("Target."))
        message.insert("sessionId", session_);
    socket_->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    QJsonObject reply;
    const bool answered = spin([&] {
        for (qsizetype i = 0; i < replies_.size(); ++i)
            if (replies_[i].value("id").toInt() == id) {
                // The matched reply is taken out, so the list only holds unclaimed replies.
                reply = replies_.takeAt(i);
                return true;
            }
        return false;
    });
    if (!answered)
        throw std::runtime_error("no answer to " + method.toStdString());
    if (reply.contains("error"))
        throw std::runtime_error(method.toStdString() + ": "
            + QJsonDocument(reply.value("error").toObject()).toJson(QJsonDocument::Compact).toStdString());
    return reply.value("result").toObject();
}

void Chromium::waitForLoad()
{
    const bool loaded = spin([&] {
        for (qsizetype i = 0; i < events_.size(); ++i)
            if (events_[i].value("method").toString() == "Page.loadEventFired") {
                // The load event and every earlier event are dropped, while events after it stay:
                // [A, load, B] becomes [B].
                events_.remove(0, i + 1);
                return true;
            }
        return false;
    });
    if (!loaded)
        throw std::runtime_error("the page did not load");
}

void Chromium::navigate(const QString& url)
{
    // Old events are cleared first, so a load event from the previous page is not taken for this
    // one.
    events_.clear();
    call("Page.navigate", {{"url", url}});
    waitForLoad();
}

QString Chromium::evaluate(const QString& script)
{
    const QJsonObject result
        = call("Runtime.evaluate", {{"expression", script}, {"returnByValue", true}, {"awaitPromise", true}});
    const QJsonValue value = result.value("result").toObject().value("value");
    // Strings come back bare. Any other value is written inside a one-element array, because a
    // JSON document needs an array or an object, and then the brackets are cut: 42 becomes "[42]",
    // then "42".
    return value.isString()
        ? value.toString()
        : QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
              .mid(1)
              .chopped(1);
}

void Chromium::evaluateAndWait(const QString& script)
{
    events_.clear();
    call("Runtime.evaluate", {{"expression", script}});
    waitForLoad();
}

QByteArray Chromium::screenshot(int width, int height, bool mobile)
{
    call("Emulation.setDeviceMetricsOverride",
        {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", mobile}});
    // The page's full content height. The clip takes the larger of this and the viewport height,
    // so a short page still fills the screen: content 500 at height 844 gives 844.
    const int content = static_cast<int>(
        call("Page.getLayoutMetrics").value("cssContentSize").toObject().value("height").toDouble());
    const QJsonObject shot = call("Page.captureScreenshot",
        {{"format", "png"}, {"captureBeyondViewport", true},
            {"clip",
                QJsonObject{{"x", 0}, {"y", 0}, {"width", width}, {"height", std::max(content, height)},
                    {"scale", 1}}}});
    // The protocol returns the PNG encoded as base64.
    return QByteArray::fromBase64(shot.value("data").toString().toLatin1());
}

int Chromium::overflow()
{
    // Measured at the width the last screenshot set. A positive result is how many pixels the
    // document is wider than the window, and a non-numeric answer reads as 0.
    return evaluate("String(document.documentElement.scrollWidth - window.innerWidth)").toInt();
}

} // namespace qelvan::browser
