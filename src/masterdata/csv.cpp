/*
 * Turns raw file bytes into text, splits CSV text into records of fields, and writes fields back
 * with quoting where needed. CsvReader walks the text with a position and a line counter kept
 * between calls, and ParseCsv only collects its records. CsvField quotes a field whenever the
 * reader would otherwise split or change it.
 */
#include "masterdata/csv.h"

#include "core/code_page.h"

#include <QStringDecoder>

#include <algorithm>

namespace qelvan::masterdata {

QString DecodeTextFile(const QByteArray& bytes)
{
    // A UTF-8 byte-order mark is stripped and the rest is decoded as UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // Any byte sequence that is not valid UTF-8 sends the whole file to the code page 1256
    // decoder.
    return utf8.hasError() ? DecodeCp1256(bytes) : text;
}

QChar CsvDelimiter(const QString& text)
{
    // Without a line end the whole text counts as the header; of comma, semicolon and tab, the
    // first found in that order wins.
    const QString header = text.left(text.indexOf('\n'));
    for (QChar d : {QChar(','), QChar(';'), QChar('\t')})
        if (header.contains(d))
            return d;
    return ',';
}

QList<CsvRecord> ParseCsv(const QString& text, QChar delimiter)
{
    QList<CsvRecord> records;
    CsvReader reader(text, delimiter);
    CsvRecord record;
    while (reader.next(record))
        records << record;
    return records;
}

CsvReader::CsvReader(QStringView text, QChar delimiter)
    : text_(text)
    , delimiter_(delimiter)
{
}

bool CsvReader::next(CsvRecord& record)
{
    const QChar* text = text_.data();
    const qsizetype size = text_.size();
    auto plain = [&](QChar c) { return c != delimiter_ && c != '"' && c != '\r' && c != '\n'; };
    while (at_ < size) {
        // line_ has already counted line ends inside earlier quoted fields, so this is the line
        // the record starts on.
        record.line = line_;
        record.fields.clear();
        QString field;
        bool quoted = false;
        bool any = false; // the record has more than one empty field
        bool ended = false;
        while (at_ < size && !ended) {
            if (quoted) {
                qsizetype end = at_;
                // Inside quotes everything up to the next quote is taken as it stands, counting
                // line ends; a doubled quote adds one quote and stays quoted, while a single quote
                // closes the section. An unterminated quote takes the rest of the text.
                for (; end < size && text[end] != '"'; ++end)
                    if (text[end] == '\n')
                        ++line_;
                field.append(text + at_, end - at_);
                if (end + 1 < size && text[end + 1] == '"') {
                    field += '"';
                    at_ = end + 2;
                } else {
                    quoted = false;
                    at_ = std::min(end + 1, size);
                }
                continue;
            }
            const QChar c = text[at_];
            // A quote opens a quoted section only at the start of a field; elsewhere it is kept as
            // a plain character.
            if (c == '"' && field.isEmpty()) {
                quoted = true;
                any = true;
                ++at_;
            } else if (c == delimiter_) {
                record.fields << field;
                field.clear();
                ++at_;
            } else if (c == '\r' || c == '\n') {
                // "\r\n" counts as one line end, as do a lone "\r" and a lone "\n".
                at_ += c == '\r' && at_ + 1 < size && text[at_ + 1] == '\n' ? 2 : 1;
                ++line_;
                ended = true;
            } else {
                // A run of plain characters (a quote inside a field among them).
                qsizetype end = at_ + 1;
                while (end < size && plain(text[end]))
                    ++end;
                field.append(text + at_, end - at_);
                at_ = end;
            }
        }
        // Text exhausted with nothing gathered and no quote seen: there are no more records.
        if (!ended && field.isEmpty() && record.fields.isEmpty() && !any)
            return false;
        record.fields << field;
        // A line holding one blank field and no quote is skipped, and the outer loop reads the
        // next line; "," gives two empty fields and is returned, as is a line holding only "".
        if (any || !record.fields.first().trimmed().isEmpty() || record.fields.size() > 1)
            return true;
    }
    return false;
}

QString CsvField(const QString& value, QChar delimiter)
{
    // Leading or trailing blanks also force quotes, so a reader that trims fields still sees them.
    // Example: say "hi" is written as "say ""hi""".
    const bool quote = value.contains(delimiter) || value.contains('"') || value.contains('\n')
        || value.contains('\r') || value != value.trimmed();
    if (!quote)
        return value;
    return '"' + QString(value).replace("\"", "\"\"") + '"';
}

} // namespace qelvan::masterdata
