#include "masterdata/csv.h"

#include "core/code_page.h"

#include <QStringDecoder>

namespace qelvan::masterdata {

QString DecodeTextFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? DecodeCp1256(bytes) : text;
}

QChar CsvDelimiter(const QString& text)
{
    const QString header = text.left(text.indexOf('\n'));
    for (QChar d : {QChar(','), QChar(';'), QChar('\t')})
        if (header.contains(d))
            return d;
    return ',';
}

QList<CsvRecord> ParseCsv(const QString& text, QChar delimiter)
{
    QList<CsvRecord> records;
    CsvRecord current{1, {}};
    QString field;
    bool quoted = false;
    bool any = false; // the record has more than one empty field
    int line = 1;
    auto endField = [&] {
        current.fields << field;
        field.clear();
    };
    auto endRecord = [&] {
        endField();
        if (any || !current.fields.first().trimmed().isEmpty() || current.fields.size() > 1)
            records << current;
        current = CsvRecord{line, {}};
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == '"' && field.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == delimiter) {
            endField();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++line;
            endRecord();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !current.fields.isEmpty() || any)
        endRecord();
    return records;
}

QString CsvField(const QString& value, QChar delimiter)
{
    const bool quote = value.contains(delimiter) || value.contains('"') || value.contains('\n')
        || value.contains('\r') || value != value.trimmed();
    if (!quote)
        return value;
    return '"' + QString(value).replace("\"", "\"\"") + '"';
}

} // namespace qelvan::masterdata
