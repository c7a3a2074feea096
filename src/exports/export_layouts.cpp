/*
 * Describes and stores the two text-export layouts: a summary layout of calculated-total columns
 * and a punch layout of punch-line fields. Fixed catalogs list the allowed summary sources and
 * punch kinds. The loaders read each layout table in column order, and the two table services
 * check and normalise a record against those catalogs before it is stored.
 */
#include "exports/export_layouts.h"

#include "core/user_error.h"
#include "db/database.h"

#include <QSqlQuery>

namespace qelvan::exports {

namespace {

using services::Record;

int intOf(const QVariant& v)
{
    // Surrounding spaces are ignored. Null gives 0, and so does text that is not a whole number,
    // since QString::toInt returns 0 on failure.
    return v.isNull() ? 0 : v.toString().trimmed().toInt();
}

// A small whole number typed into a box; empty when not given.
std::optional<int> typedNumber(const QVariant& v, int highest)
{
    // For example, " 12 " gives 12, while "-1", "1.5", or 300 with a highest of 255 all give
    // empty.
    const QString text = v.toString().trimmed();
    if (v.isNull() || text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0 || n > highest)
        return std::nullopt;
    return n;
}

} // namespace

const QList<SummarySource>& SummarySources()
{
    // Built once, on first use. Each entry holds a number, the name stored in fldName, and a
    // caption.
    static const QList<SummarySource> all = {
        {0, "", "فيلد خالي"},
        {1, "FullName", "نام و نام خانوادگي"},
        {2, "CardNo", "شماره پرسنلي"},
        {3, "SumWorking", "کارکرد_ساعت"},
        {4, "SumOverTimeHoliday", "تعطيل کاري"},
        {5, "SumOverTime", "اضافه کار"},
        {6, "SumUnderTime", "کسر کار"},
        {7, "SumMorakhasi", "مرخصي_روز"},
        {8, "MorHestehghaghi", "مرخصي استحقاقي_ساعتي"},
        {9, "MorDestelaji", "مرخصي استعلاجي"},
        {10, "SumMamoryat", "ماموريت_روز"},
        {11, "SumHMamoryat", "ماموريت_ساعت"},
        {12, "SumKarkard", "کارکرد_روز"},
        {10, "SumGhayeb", "غيبت"},
        {13, "Sepidar", "مرخصي سپيدار"},
        {14, "padash", "پاداش نقدي"},
        {15, "mosaedeh", "مساعده فردي"},
        {16, "takhir", "تاخير"},
        {17, "ezafat", "ساير اضافات"},
        {18, "ksorat", "کسورات"},
        {19, "vam", "وام"},
        {20, "hoghogh", "حقوق دستي"},
        {21, "allmor", "کل مرخصي"},
    };
    return all;
}

QString SummarySourceCaption(const QString& fldName)
{
    // Compares the trimmed name exactly. An unknown name comes back unchanged as its own caption.
    for (const SummarySource& s : SummarySources())
        if (fldName.trimmed() == s.fldName)
            return s.caption;
    return fldName;
}

QList<SummaryColumn> LoadSummaryLayout(db::Database& db)
{
    // Ordered by column, then by id, so rows that share a column number keep the order in which
    // they were added.
    QSqlQuery q = db.prepare("SELECT ColNo, fldName, fldLen, Seprator, fillSpaceChar, Align, Format "
                             "FROM IOExportTextFormat ORDER BY ColNo, id");
    db::Database::run(q);
    QList<SummaryColumn> layout;
    while (q.next())
        layout << SummaryColumn{intOf(q.value(0)), q.value(1).toString().trimmed(), intOf(q.value(2)),
            q.value(3).toString(), q.value(4).toString(), intOf(q.value(5)), intOf(q.value(6))};
    return layout;
}

const QList<PunchKind>& PunchKinds()
{
    // Rebuilt on every call, but only the first call uses it, to fill the static list.
    const QStringList dateFormats{"سال(چهاررقمي)", "سال(دورقمي)", "ماه(عددي)", "روز(عددي)", "تاريخ کامل"};
    static const QList<PunchKind> all = {
        {"CardNo", "شماره کارت", {}, false},
        {"SDate", "تاريخ شمسي", dateFormats, false},
        {"Time", "ساعت و دقيقه", {"ساعت", "دقيقه", "ساعت(به دقيقه)", "دقيقه:ساعت", "دقيقه ساعت"}, false},
        {"EnterExit", "وضعيت ورود/خروج", {kTypeValueHint}, true},
        {"Morkhasi", "وضعيت مرخصي", {kTypeValueHint}, true},
        {"Mamoryat", "وضعيت ماموريت", {kTypeValueHint}, true},
        {"MDate", "تاريخ ميلادي", dateFormats, false},
        {"Const", "مقدار ثابت", {kTypeValueHint}, true},
    };
    return all;
}

const PunchKind* FindPunchKind(const QString& code)
{
    // Trimmed and case-insensitive, so " cardno" finds CardNo. The returned pointer points into
    // the static list and stays valid.
    for (const PunchKind& k : PunchKinds())
        if (code.trimmed().compare(k.code, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

QList<PunchColumn> LoadPunchLayout(db::Database& db)
{
    QSqlQuery q = db.prepare(
        "SELECT Row, FieldName, Space, FormatNo, FormatText FROM IOExportIOTextFormat ORDER BY Row, ID");
    db::Database::run(q);
    QList<PunchColumn> layout;
    while (q.next())
        layout << PunchColumn{intOf(q.value(0)), q.value(1).toString().trimmed(), intOf(q.value(2)),
            q.value(3).isNull() ? 0 : q.value(3).toInt(), q.value(4).toString()};
    return layout;
}

SummaryLayoutService::SummaryLayoutService(db::Database& db)
    : TableService(db,
        {"IOExportTextFormat", "id",
            {"ColNo", "fldName", "fldLen", "Seprator", "fillSpaceChar", "Align", "Format"}, "ColNo, id"})
{
}

void SummaryLayoutService::check(Record& record, bool)
{
    const QString name = record.value("fldName").toString().trimmed();
    // The day count of daily leave is not offered, but both writers know it.
    bool known = name == "MorDestehghaghi";
    for (const SummarySource& s : SummarySources())
        known |= name == s.fldName;
    if (!known)
        throw services::FieldRefusal("fldName", "فيلد محاسباتي را از ليست انتخاب نماييد");
    record.insert("fldName", name);
    // A column number may go up to 2^30 and a length up to 2^16. Both are then stored as ints in
    // place of the typed text.
    if (!typedNumber(record.value("ColNo"), 1 << 30))
        throw services::FieldRefusal("ColNo", "شماره ستون را تعيين نماييد");
    if (!typedNumber(record.value("fldLen"), 1 << 16))
        throw services::FieldRefusal("fldLen", "طول ستون را به صورت عدد تعيين نماييد");
    for (const char* c : {"ColNo", "fldLen"})
        record.insert(c, typedNumber(record.value(c), 1 << 30).value());
    // Any value but 1 becomes 0; for example, 2 or an empty value stores 0.
    record.insert("Align", intOf(record.value("Align")) == 1 ? 1 : 0);
    record.insert("Format", intOf(record.value("Format")) == 1 ? 1 : 0);
    for (const char* c : {"Seprator", "fillSpaceChar"})
        record.insert(c, record.value(c).toString());
}

PunchLayoutService::PunchLayoutService(db::Database& db)
    : TableService(db,
        {"IOExportIOTextFormat", "ID", {"Row", "FieldName", "FieldText", "Space", "FormatNo", "FormatText"},
            "Row, ID"})
{
}

void PunchLayoutService::check(Record& record, bool)
{
    const PunchKind* kind = FindPunchKind(record.value("FieldName").toString());
    if (!kind)
        throw services::FieldRefusal("FieldName", kNoKindMessage);
    // Row and space must be whole numbers from 0 to 255.
    const auto row = typedNumber(record.value("Row"), 255);
    if (!row)
        throw services::FieldRefusal("Row", kNoRowMessage);
    const auto space = typedNumber(record.value("Space"), 255);
    if (!space)
        throw services::FieldRefusal("Space", kNoSpaceMessage);
    record.insert("Row", *row);
    record.insert("Space", *space);
    // The kind's own spelling and caption are stored, so "cardno" is saved as CardNo.
    record.insert("FieldName", kind->code);
    record.insert("FieldText", kind->caption);
    const QString format = record.value("FormatText").toString();
    record.insert("FormatText", format);
    int formatNo = intOf(record.value("FormatNo"));
    // For fixed-format kinds, the index of the format text in the kind's list becomes the number;
    // for example, the third Time format gives 2. Text not in the list, and every typed-value
    // kind, keep the given FormatNo.
    if (!kind->typedValue) {
        const int chosen = kind->formats.indexOf(format);
        if (chosen >= 0)
            formatNo = chosen;
    }
    // Kept within 0 to 255, so 300 stores 255 and -3 stores 0.
    record.insert("FormatNo", std::clamp(formatNo, 0, 255));
}

} // namespace qelvan::exports
