/*
 * Converts between QString and Windows-1256 bytes through ICU. Each call opens its own converter,
 * owned by a unique_ptr whose deleter closes it on every exit path, throws included. Both
 * directions size a buffer up front, convert into it and shrink it to the length ICU reports. A
 * failure to open or convert becomes a UserError carrying ICU's error name.
 */
#include "core/code_page.h"

#include "core/user_error.h"

#include <unicode/ucnv.h>

#include <memory>

namespace qelvan {

namespace {

struct ConverterDeleter {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

std::unique_ptr<UConverter, ConverterDeleter> openConverter()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterDeleter> c(ucnv_open("windows-1256", &status));
    if (U_FAILURE(status))
        throw UserError("تبديل متن با کدپيج 1256 ممکن نيست", u_errorName(status));
    return c;
}

} // namespace

QString DecodeCp1256(const QByteArray& bytes)
{
    auto converter = openConverter();
    // One UTF-16 unit per byte is enough room, as each byte of this single-byte code page decodes
    // to one character.
    QString text(bytes.size(), Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
        static_cast<int32_t>(text.size()), bytes.constData(), static_cast<int32_t>(bytes.size()), &status);
    // The not-terminated warning is expected when the output fills the buffer exactly, leaving no
    // room for a closing zero, and is not treated as an error.
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw UserError("تبديل متن با کدپيج 1256 ممکن نيست", u_errorName(status));
    text.resize(length);
    return text;
}

QByteArray EncodeCp1256(const QString& text)
{
    auto converter = openConverter();
    // A generous bound of twice the UTF-16 length plus one byte.
    QByteArray bytes(text.size() * 2 + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
        reinterpret_cast<const UChar*>(text.constData()), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw UserError("تبديل متن با کدپيج 1256 ممکن نيست", u_errorName(status));
    bytes.resize(length);
    return bytes;
}

} // namespace qelvan
