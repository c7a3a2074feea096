#pragma once

#include "services/table_service.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qelvan::db {
class Database;
}

namespace qelvan::exports {

inline constexpr const char* kLayoutTitle = "تعريف فرمت خروجي فايل متني";
inline constexpr const char* kNoKindMessage = "فيلد مورد نظر را انتخاب نماييد";
inline constexpr const char* kNoRowMessage = "مقدار رديف را تعيين نماييد";
inline constexpr const char* kNoSpaceMessage = "مقدار تعداد کارکتر را تعيين نماييد";
inline constexpr const char* kNoRecordMessage = "رکوردي موجود نيست";
inline constexpr const char* kTypeValueHint = "مقداري را وارد نماييد";

// A source the summary layout window offers: fldName and its caption. The
// codes only order the list (10 occurs twice).
struct SummarySource {
    int code;
    const char* fldName;
    const char* caption;
};
const QList<SummarySource>& SummarySources();
// The caption of a source, or the name itself for one the list lacks.
QString SummarySourceCaption(const QString& fldName);

// One column of the summary layout (IOExportTextFormat).
struct SummaryColumn {
    int colNo = 0;
    QString fldName; // empty: a filler column
    int fldLen = 0;
    QString seprator;
    QString fillSpaceChar;
    int align = 0; // 0 right, 1 left
    int format = 0; // 0 minutes (stored value), 1 hours (display text)
};
// Every row, in ColNo order.
QList<SummaryColumn> LoadSummaryLayout(db::Database& db);

// A kind of the punch layout with the captions of its formats by index.
struct PunchKind {
    const char* code;
    const char* caption;
    QStringList formats; // empty: no format list
    bool typedValue; // the format box holds a value the user types
};
const QList<PunchKind>& PunchKinds();
// By code, without regard to case; nullptr when unknown.
const PunchKind* FindPunchKind(const QString& code);

// One column of the punch layout (IOExportIOTextFormat).
struct PunchColumn {
    int row = 0;
    QString fieldName;
    int space = 0;
    int formatNo = 0;
    QString formatText;
};
QList<PunchColumn> LoadPunchLayout(db::Database& db);

// The summary layout's rows: the source must be one of the list.
class SummaryLayoutService : public services::TableService {
public:
    explicit SummaryLayoutService(db::Database& db);

protected:
    void check(services::Record& record, bool isNew) override;
};

// The punch layout's rows. The save checks a kind, a row and a width, in
// that order, then fills FieldName, FieldText and FormatNo from the kind and
// the format typed or chosen (FormatNo is the chosen format's index in the
// kind's list; a typed value leaves it as it was, 0 for a new row).
class PunchLayoutService : public services::TableService {
public:
    explicit PunchLayoutService(db::Database& db);

protected:
    void check(services::Record& record, bool isNew) override;
};

} // namespace qelvan::exports
