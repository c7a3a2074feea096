/*
 * Builds the spreadsheet export. Each layout column is mapped to a source entry, and one grouped
 * query over IOFILEREPORT sums every column the sources need per person over the selected days.
 * Each row becomes cells of the source's kind. libxlsxwriter writes the table to a temporary file
 * beside the target. A second temporary copy gets a quote prefix added to one style in
 * xl/styles.xml and is then moved over the target.
 */
#include "exports/workbook_export.h"

#include "core/user_error.h"
#include "db/database.h"
#include "exports/replace_file.h"
#include "exports/zip_styles.h"

#include <QFile>
#include <QHash>
#include <QSqlQuery>

#include <xlsxwriter.h>

namespace qelvan::exports {

namespace {

// How a source becomes a cell: blank, the person's name or card, summed minutes as text, a summed
// number, or days and minutes of leave combined.
enum class Value { Empty, Name, Card, Duration, Count, Combined };

struct SheetSource {
    const char* fldName;
    const char* caption;
    Value value;
    const char* column; // of IOFILEREPORT
};

// fldName is what a summary layout column names. `column` is the IOFILEREPORT column summed for
// it; entries with none are built from the row's name or card or left blank.
constexpr SheetSource kSources[] = {
    {"", "فيلدخالي", Value::Empty, nullptr},
    {"FullName", "نام", Value::Name, nullptr},
    {"CardNo", "شماره", Value::Card, nullptr},
    {"SumWorking", "کارکرد_ساعت", Value::Duration, "Working"},
    {"SumOverTimeHoliday", "تعطيل_کاري", Value::Duration, "OverTimeHoliday"},
    {"SumOverTime", "کارکرداضافه_کاري", Value::Duration, "OverTimeAll"},
    {"SumUnderTime", "کسرکار", Value::Duration, "UnderTimeAll"},
    {"MorHestehghaghi", "مرخصي_استحقاقي_ساعتي", Value::Duration, "MorkhasiSaati"},
    {"SumMamoryat", "ماموريت_روزانه", Value::Count, "MamooriatRoozaneh"},
    {"SumHMamoryat", "ماموريت_ساعتي", Value::Duration, "MamooriatSaati"},
    {"SumKarkard", "کارکرد_روز", Value::Count, "IsKarkard"},
    {"SumGhayeb", "غيبت", Value::Count, "IsGhayeb"},
    {"SumMorakhasi", "مرخصي_استحقاقي_روزانه", Value::Count, "MorkhasiRoozaneh"},
    {"MorDestehghaghi", "مرخصي_استحقاقي_روزانه", Value::Count, "MorkhasiRoozaneh"},
    {"MorDestelaji", "مرخصي_استعلاجي_روزانه", Value::Count, "MorkhasiEstelaji"},
    {"Sepidar", "مرخصي", Value::Combined, nullptr},
    {"padash", "پاداش_نقدي", Value::Empty, nullptr},
    {"mosaedeh", "مساعده_فردي", Value::Empty, nullptr},
    {"takhir", "تاخير", Value::Empty, nullptr},
    {"ezafat", "سايراضافات", Value::Empty, nullptr},
    {"ksorat", "کسورات", Value::Empty, nullptr},
    {"vam", "وام", Value::Empty, nullptr},
    {"hoghogh", "حقوق_دستي", Value::Empty, nullptr},
    {"allmor", "کل_مرخصي", Value::Duration, "Morakhasi"},
};

// The first entry with an equal fldName; a name that no entry has gives null, which SheetTableFor
// refuses.
const SheetSource* findSource(const QString& fldName)
{
    for (const SheetSource& s : kSources)
        if (fldName == s.fldName)
            return &s;
    return nullptr;
}

// The minute and count sums read per person, with how many rows held a value:
// a column without any is empty, as a sum of nothing is.
struct Sum {
    long long value = 0;
    long long count = 0;
};

} // namespace

// Known captions get spaces in place of underscores, e.g. "کسرکار" becomes "کسر کار"; any other
// caption is returned unchanged.
QString SheetHeader(const QString& caption)
{
    static const QHash<QString, QString> renames = {
        {"پاداش_نقدي", "پاداش نقدي"},
        {"مساعده_فردي", "مساعده فردي"},
        {"کارکرد_ساعت", "کارکرد ساعتي"},
        {"سايراضافات", "ساير اضافات"},
        {"حقوق_دستي", "حقوق دستي"},
        {"کارکرد_روز", "کارکرد روزانه"},
        {"کسرکار", "کسر کار"},
        {"کارکرداضافه_کاري", "کارکرد اضافه کاري"},
        {"ماموريت_روزانه", "ماموريت روزانه"},
        {"مرخصي_استعلاجي_روزانه", "مرخصي استعلاجي روزانه"},
        {"تعطيل_کاري", "تعطيل کاري"},
        {"مرخصي_استحقاقي_ساعتي", "مرخصي استحقاقي ساعتي"},
        {"مرخصي_استحقاقي_روزانه", "مرخصي استحقاقي روزانه"},
        {"ماموريت_ساعتي", "ماموريت ساعتي"},
        {"کل_مرخصي", "کل مرخصي"},
    };
    return renames.value(caption, caption);
}

QString DurationText(long long minutes)
{
    // Hours are padded to at least three digits and minutes to two: 125 gives "002:05" and 6000
    // gives "100:00".
    return QString("%1:%2").arg(minutes / 60, 3, 10, QChar('0')).arg(minutes % 60, 2, 10, QChar('0'));
}

QString CombinedLeaveText(long long days, long long minutes)
{
    // Days padded to two digits before the duration: 3 days and 90 minutes give "03:001:30".
    return QString("%1:").arg(days, 2, 10, QChar('0')) + DurationText(minutes);
}

SheetTable SheetTableFor(
    db::Database& db, const calc::WorkSelection& selection, const QList<SummaryColumn>& layout)
{
    SheetTable table;
    QList<const SheetSource*> sources;
    for (const SummaryColumn& c : layout) {
        const SheetSource* s = findSource(c.fldName);
        // An unknown field is refused before any query, with the column number and field name in
        // the message.
        if (!s)
            throw UserError(
                QString("ستون %1 فرمت خروجي فايل متني فيلد «%2» را مي خواهد که در صفحه گسترده وجود "
                        "ندارد. فرمت را اصلاح نماييد.")
                    .arg(c.colNo)
                    .arg(c.fldName)
                    .toStdString());
        sources << s;
        table.headers << SheetHeader(s->caption);
    }
    // An empty layout returns a table with no headers, which ExportWorkbook takes as nothing to
    // write.
    if (sources.isEmpty())
        return table;

    // Every summed column once, whatever the layout repeats.
    QStringList summed;
    for (const SheetSource* s : sources) {
        if (s->column && !summed.contains(s->column))
            summed << s->column;
        if (s->value == Value::Combined)
            for (const char* c : {"MorkhasiRoozaneh", "MorkhasiSaati"})
                if (!summed.contains(c))
                    summed << c;
    }
    const QStringList durations{"Working", "OverTimeHoliday", "OverTimeAll", "UnderTimeAll", "MorkhasiSaati",
        "MamooriatSaati", "Morakhasi"};
    QString select = "SELECT PersonID, CardNo, FullName";
    for (const QString& c : summed) {
        // The listed columns hold durations and go through the dialect's minutesOf; the others are
        // summed as stored, with NULL counted as 0.
        const QString value = durations.contains(c) ? db.dialect().minutesOf(c) : "COALESCE(" + c + ", 0)";
        // Each summed column adds two result columns: its SUM and its COUNT of non-null values. A
        // column with only NULLs therefore gives a count of 0 and an empty cell.
        select += ", SUM(CASE WHEN " + c + " IS NULL THEN 0 ELSE " + value + " END), COUNT(" + c + ")";
    }
    QVariantList values{
        db.dateTimeParam(selection.days.firstDate()), db.dateTimeParam(selection.days.lastDate() + 1)};
    QString where = "MDate >= ? AND MDate < ?";
    // The person condition may add its own bind values to `values`, after the two dates, in the
    // order its placeholders follow them.
    const QString persons = selection.persons.condition("PersonID", values);
    if (!persons.isEmpty())
        where += " AND " + persons;
    QSqlQuery q = db.prepare(select + " FROM IOFILEREPORT WHERE " + where
        + " GROUP BY PersonID, CardNo, FullName ORDER BY CardNo, PersonID");
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);
    while (q.next()) {
        // Each grouped row is checked again with the selection's own includes test.
        if (!selection.persons.includes(q.value(0).toInt()))
            continue;
        QHash<QString, Sum> sums;
        for (int i = 0; i < summed.size(); ++i)
            sums.insert(summed[i], {q.value(3 + 2 * i).toLongLong(), q.value(4 + 2 * i).toLongLong()});
        QList<SheetCell> row;
        for (const SheetSource* s : sources) {
            SheetCell cell;
            switch (s->value) {
            case Value::Empty:
                break;
            case Value::Name:
            case Value::Card:
                cell.kind = SheetCell::Kind::Text;
                cell.text = q.value(s->value == Value::Name ? 2 : 1).toString().trimmed();
                break;
            case Value::Duration: {
                const Sum sum = sums.value(s->column);
                if (sum.count > 0)
                    cell = {SheetCell::Kind::QuotedText, DurationText(sum.value), 0};
                break;
            }
            case Value::Count: {
                const Sum sum = sums.value(s->column);
                if (sum.count > 0)
                    cell = {SheetCell::Kind::Number, {}, sum.value};
                break;
            }
            case Value::Combined: {
                const Sum days = sums.value("MorkhasiRoozaneh");
                const Sum minutes = sums.value("MorkhasiSaati");
                // The combined leave cell is filled only when both leave columns had a value.
                if (days.count > 0 && minutes.count > 0)
                    cell = {SheetCell::Kind::QuotedText, CombinedLeaveText(days.value, minutes.value), 0};
                break;
            }
            }
            row << cell;
        }
        table.rows << row;
    }
    return table;
}

SheetTable LoadSheetTable(db::Database& db, const calc::WorkSelection& selection)
{
    return SheetTableFor(db, selection, LoadSummaryLayout(db));
}

void WriteWorkbook(const QString& path, const SheetTable& table)
{
    // Each temporary name is held by a TemporaryFile guard. Only the finished one is released,
    // after ReplaceFile has moved it onto `path`.
    const QString written = TemporaryBeside(path, ".xlsx");
    TemporaryFile writtenGuard(written);
    int quoteIndex = 0;
    {
        const QByteArray name = QFile::encodeName(written);
        lxw_workbook* workbook = workbook_new(name.constData());
        if (!workbook)
            throw UserError("فايل صفحه گسترده ساخته نشد: " + path.toStdString());
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        worksheet_right_to_left(sheet);
        // Right-to-left reading also keeps this format apart from the default
        // one, which must not get the prefix.
        lxw_format* quoted = workbook_add_format(workbook);
        format_set_reading_order(quoted, 2);
        // Headers go on row 0 with the default format; data rows start at 1.
        for (int c = 0; c < table.headers.size(); ++c)
            worksheet_write_string(
                sheet, 0, static_cast<lxw_col_t>(c), table.headers[c].toUtf8().constData(), nullptr);
        lxw_row_t r = 1;
        for (const QList<SheetCell>& row : table.rows) {
            for (int c = 0; c < row.size(); ++c) {
                const SheetCell& cell = row[c];
                const auto col = static_cast<lxw_col_t>(c);
                switch (cell.kind) {
                case SheetCell::Kind::Text:
                    // Empty text cells are skipped, so the cell stays blank instead of holding an
                    // empty string.
                    if (!cell.text.isEmpty())
                        worksheet_write_string(sheet, r, col, cell.text.toUtf8().constData(), nullptr);
                    break;
                case SheetCell::Kind::QuotedText:
                    worksheet_write_string(sheet, r, col, cell.text.toUtf8().constData(), quoted);
                    break;
                case SheetCell::Kind::Number:
                    worksheet_write_number(sheet, r, col, static_cast<double>(cell.number), nullptr);
                    break;
                case SheetCell::Kind::Empty:
                    break;
                }
            }
            ++r;
        }
        // The style's index is read before closing, so WithQuotePrefix can find that style in
        // styles.xml afterwards.
        quoteIndex = lxw_format_get_xf_index(quoted);
        const lxw_error error = workbook_close(workbook);
        // A failed close is reported with the library's error text.
        if (error != LXW_NO_ERROR)
            throw UserError("فايل صفحه گسترده نوشته نشد: " + path.toStdString(), lxw_strerror(error));
    }
    // The library has no quote prefix: the finished file's styles get it.
    const QString finished = TemporaryBeside(path, ".xlsx");
    TemporaryFile finishedGuard(finished);
    // The written file is copied into `finished`, with only styles.xml passed through
    // WithQuotePrefix.
    RewriteZipMember(written, finished, "xl/styles.xml",
        [quoteIndex](const QByteArray& xml) { return WithQuotePrefix(xml, quoteIndex); });
    ReplaceFile(finished, path);
    finishedGuard.release();
}

// Returns false without touching `path` when the layout gives no columns.
bool ExportWorkbook(db::Database& db, const calc::WorkSelection& selection, const QString& path)
{
    const SheetTable table = LoadSheetTable(db, selection);
    if (table.headers.isEmpty())
        return false;
    WriteWorkbook(path, table);
    return true;
}

} // namespace qelvan::exports
