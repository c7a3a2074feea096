#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace qelvan::masterdata {

// A text file as spreadsheets save it: UTF-8 with or without its byte-order
// mark, else the Windows Arabic code page (1256).
QString DecodeTextFile(const QByteArray& bytes);

// One record of a CSV text and the line it starts on (1-based).
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

// The delimiter a header line uses: a comma, else a semicolon or a tab.
QChar CsvDelimiter(const QString& text);
// Records separated by line ends; fields quoted with '"' may hold the
// delimiter, line ends and doubled quotes. Blank lines give no record.
QList<CsvRecord> ParseCsv(const QString& text, QChar delimiter = ',');

// The records of ParseCsv one at a time, for files too large to hold as
// records. The text must outlive the reader.
class CsvReader {
public:
    explicit CsvReader(QStringView text, QChar delimiter = ',');
    // The next record; false after the last.
    bool next(CsvRecord& record);

private:
    QStringView text_;
    QChar delimiter_;
    qsizetype at_ = 0;
    int line_ = 1;
};
// A field as written: quoted when it must be.
QString CsvField(const QString& value, QChar delimiter = ',');

} // namespace qelvan::masterdata
