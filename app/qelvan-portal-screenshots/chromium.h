#pragma once

// Headless Chromium driven over its DevTools protocol: open pages, type into
// them, read them and take full-page pictures at a chosen width. For the
// portal's browser test and its screenshots; not shipped.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QWebSocket;

namespace qelvan::browser {

class Chromium {
public:
    // The browser on PATH (chromium, chromium-browser) or in QELVAN_CHROMIUM;
    // empty when there is none.
    static QString executable();

    Chromium();
    ~Chromium();
    Chromium(const Chromium&) = delete;
    Chromium& operator=(const Chromium&) = delete;

    // Starts the browser with one blank page; false with the reason.
    bool start(QString* error);
    // Opens the address and waits for the page to load.
    void navigate(const QString& url);
    // Runs a script; returns its value as text.
    QString evaluate(const QString& script);
    // Runs a script that leaves the page (a form's submit) and waits for the next page.
    void evaluateAndWait(const QString& script);
    // The page laid out at this width (a phone's when mobile), whole, as PNG.
    QByteArray screenshot(int width, int height, bool mobile);
    // Horizontal overflow of the page itself, in pixels (0: nothing cut).
    int overflow();

private:
    QJsonObject call(const QString& method, const QJsonObject& params = {});
    void waitForLoad();

    QTemporaryDir profile_;
    QProcess process_;
    std::unique_ptr<QWebSocket> socket_;
    QString session_;
    int nextId_ = 1;
    QList<QJsonObject> events_;
    QList<QJsonObject> replies_;
};

} // namespace qelvan::browser
