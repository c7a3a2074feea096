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

// A SOAP answer is well under a kilobyte.
inline constexpr int kSmsDeadlineMs = 30000;
inline constexpr qint64 kSmsMaxReplyBytes = 1 << 20;

inline constexpr const char* kSmsTimedOut = "سرويس پيامک در %1 ثانيه پاسخ کامل نداد";
inline constexpr const char* kSmsReplyTooLarge = "پاسخ سرويس پيامک از %1 کيلوبايت بيشتر بود و کنار گذاشته شد";
inline constexpr const char* kSmsPlainHttp
    = "هشدار: نشاني سرويس پيامک با http:// است؛ نام کاربري و رمز عبور سرويس بدون رمزنگاري فرستاده مي شوند. "
      "در صورت امکان نشاني https:// را به کار ببريد";

// True for an address the password would travel over in clear.
bool IsPlainHttp(const QString& endpoint);

// Posts SendSms to the service (HTTP/1.1 on a connection of its own, closed
// when the answer is in) and waits for the whole answer, at most
// `deadlineMs` from the start, however the answer trickles in, and reads at
// most `maxReplyBytes` of it. Throws UserError with a Persian reason (the
// deadline, the size, the network error), the HTTP status (a redirection
// too) or the SOAP fault's text. Runs on any thread; the answer is not
// examined beyond that.
void PostSendSms(const SmsService& service, const SmsConfig& account, const QString& number,
    const QString& message, int deadlineMs = kSmsDeadlineMs, qint64 maxReplyBytes = kSmsMaxReplyBytes);

} // namespace qelvan::sms
