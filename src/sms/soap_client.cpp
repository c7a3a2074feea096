#include "sms/soap_client.h"

#include "core/user_error.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

namespace qelvan::sms {

namespace {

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
    QXmlStreamReader xml(answer);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("faultstring"))
            return xml.readElementText().trimmed();
    }
    return {};
}

} // namespace

QString SoapAction(const QString& xmlNamespace, const QString& operation)
{
    return xmlNamespace + operation;
}

QByteArray SendSmsEnvelope(
    const QString& xmlNamespace, const SmsConfig& account, const QString& number, const QString& message)
{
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
    for (const auto& [name, value] : parameters)
        body += QString("<%1>%2</%1>").arg(QLatin1String(name), escaped(value));
    body += "</SendSms></soap:Body></soap:Envelope>";
    return body.toUtf8();
}

void PostSendSms(const SmsService& service, const SmsConfig& account, const QString& number,
    const QString& message, int timeoutMs)
{
    const QUrl url(service.endpoint.trimmed());
    if (service.endpoint.trimmed().isEmpty() || !url.isValid())
        throw UserError(kSmsNoEndpoint);
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml; charset=utf-8");
    request.setRawHeader("SOAPAction", ('"' + SoapAction(service.xmlNamespace, "SendSms") + '"').toUtf8());
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply
        = network.post(request, SendSmsEnvelope(service.xmlNamespace, account, number, message));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray answer = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    const QString fault = faultText(answer);
    if (!fault.isEmpty())
        throw UserError(kSmsSendFailed, fault.toStdString());
    if (error != QNetworkReply::NoError)
        throw UserError(kSmsSendFailed, errorText.toStdString());
    if (status < 200 || status >= 300)
        throw UserError(kSmsSendFailed, QString("HTTP %1").arg(status).toStdString());
}

} // namespace qelvan::sms
