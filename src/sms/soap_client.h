#pragma once

#include "sms/sms_config.h"

#include <QByteArray>
#include <QString>

namespace qelvan::sms {

inline constexpr const char* kSmsSendFailed = "ارسال پيامک انجام نشد";
inline constexpr const char* kSmsNoEndpoint = "نشاني سرويس پيامک در تنظيمات پيامک وارد نشده است";

// The SOAP 1.1 request body of SendSms, in UTF-8, with its fourteen
// parameters in the provider's order. Carriage returns of the message are
// written as character references, which XML keeps as they are.
QByteArray SendSmsEnvelope(
    const QString& xmlNamespace, const SmsConfig& account, const QString& number, const QString& message);

// The SOAP action: the namespace followed by the operation's name.
QString SoapAction(const QString& xmlNamespace, const QString& operation);

// Posts SendSms to the service and waits for the answer (at most
// `timeoutMs`). Throws UserError with the network error, the HTTP status or
// the SOAP fault's text. Runs on any thread; the answer is not examined
// beyond that.
void PostSendSms(const SmsService& service, const SmsConfig& account, const QString& number,
    const QString& message, int timeoutMs = 30000);

} // namespace qelvan::sms
