/*
 * Builds the text exports from stored layouts: a summary file of per-person totals and a punch
 * file of single punches, plus the leave totals that the dBASE export also uses. For the summary,
 * summaryData turns totals into rows of named values, each kept as stored and as shown.
 * CheckSummaryLayout then refuses any layout source the rows lack, and SummaryLines pads each
 * column. For punches, LoadStoredPunches reads the selection's punches and PunchLine picks each
 * column's value by kind and zero-pads it. Both writers encode the lines in CP1256 with CR LF and
 * write them through writeWhole.
 */
#include "exports/text_export.h"

#include "calendar/date_time_value.h"
#include "calendar/jalali_day_number.h"
#include "core/clock_time.h"
#include "core/code_page.h"
#include "core/private_file.h"
#include "core/user_error.h"
#include "db/database.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace qelvan::exports {

namespace {

// Sources the text file leaves out entirely, not even their separator.
const QSet<QString>& silentSources()
{
    // SummaryLines skips these before padding, and CheckSummaryLayout accepts them even when the
    // data lacks them.
    static const QSet<QString> all
        = {"MorHestehghaghi", "MorDestelaji", "SumMamoryat", "SumHMamoryat", "SumKarkard", "Sepidar",
            "SumGhayeb", "padash", "mosaedeh", "karkard", "takhir", "ezafat", "ksorat", "vam", "hoghogh"};
    return all;
}

// This source is not a data column: SummaryLines asks the leaveDays callback for its value, and
// the layout check lets it pass.
constexpr const char* kLeaveDaysSource = "MorDestehghaghi";

// Names enter the column list only while the first row is built, so each appears once; both maps
// are keyed in lower case so that a layout's name matches whatever its case.
void addColumn(SummaryData& data, SummaryRow& row, const QString& name, const QString& stored,
    const QString& shown, bool first)
{
    if (first)
        data.columns << name;
    row.stored.insert(name.toLower(), stored);
    row.shown.insert(name.toLower(), shown);
}

SummaryData summaryData(const QList<reports::PersonTotals>& totals, bool displayRules)
{
    SummaryData data;
    bool first = true;
    if (totals.isEmpty()) {
        // The columns are known without rows: the layout check needs them.
        data = summaryData({reports::PersonTotals{}}, displayRules);
        // Dropping the default person's row keeps the columns while an empty input yields no
        // lines.
        data.rows.clear();
        return data;
    }
    for (const reports::PersonTotals& t : totals) {
        SummaryRow row;
        row.personId = t.personId;
        auto plain = [&](const QString& name, const QString& text) {
            addColumn(data, row, name, text, text, first);
        };
        plain("PersonID", QString::number(t.personId));
        plain("CardNo", t.cardNo);
        plain("FullName", t.fullName);
        // Each minute total is stored as its number; the shown text is MinuteSumText only for
        // report data, otherwise the same number.
        const std::pair<const char*, long long> minutes[] = {{"SumOverTime", t.sumOverTime},
            {"SumUnderTime", t.sumUnderTime}, {"SumMorakhasi", t.sumMorakhasi},
            {"SumMamoryat", t.sumMamoryat}, {"SumWorking", t.sumWorking},
            {"SumOverTimeFirst", t.sumOverTimeFirst}, {"SumOverTimeLast", t.sumOverTimeLast},
            {"SumOverTimeHoliday", t.sumOverTimeHoliday}, {"SumDelay", t.sumDelay}, {"SumHurry", t.sumHurry}};
        for (const auto& [name, value] : minutes)
            addColumn(data, row, name, QString::number(value),
                displayRules ? reports::MinuteSumText(value) : QString::number(value), first);
        // Report data has a SumHozorDay column and command data does not, so a layout naming it
        // fails the check for the command.
        if (displayRules) {
            plain("SumHozorDay", QString::number(t.sumHozorDay));
            plain("SumGhayeb", QString::number(t.sumGhayeb));
            plain("SumKarkard", QString::number(t.sumKarkard));
        } else {
            // The command's own statement sums IsKarkard: the days present.
            plain("SumKarkard", QString::number(t.sumHozorDay));
            plain("SumGhayeb", QString::number(t.sumGhayeb));
        }
        // The average is divided by 1440 to get a fraction of a day (450 gives 0.3125); a person
        // without one gets an empty value.
        plain("AvgIn1", t.avgIn1 ? reports::TimeOfDayText(*t.avgIn1 / 1440.0) : QString());
        data.rows << row;
        first = false;
    }
    return data;
}

// A leave record of the days: kind 1, hourly or daily, from and to within them.
QSqlQuery leaveRecords(db::Database& db, int personId, const calc::DayRange& days, bool hourly)
{
    // The hourly flag is written into the text because it is only ever 0 or 1. A leave counts only
    // when both its from and its to dates lie inside the range, so one crossing either edge is
    // left out.
    QSqlQuery q
        = db.prepare("SELECT MAMORYATFROMDATE, MAMORYATTODATE, MAMORYATFROMH, MAMORYATTOH FROM IOMORKHASI "
                     "WHERE PERSONELSID = ? AND MORKHASIKINDID = 1 AND IsHour = "
            + QString(hourly ? "1" : "0") + " AND MAMORYATFROMDATE >= ? AND MAMORYATTODATE <= ?");
    q.addBindValue(personId);
    q.addBindValue(days.firstText());
    q.addBindValue(days.lastText());
    db::Database::run(q);
    return q;
}

// QString::left returns the whole string for a negative count, so the count is clamped to 0 first.
QString left(const QString& s, int n)
{
    return s.left(std::max(0, n));
}

// Characters first..first+count-1, counted from 1, as far as the text goes.
QString middle(const QString& s, int first, int count)
{
    // With "1402/05/09", first 6 and count 2 give "05"; a start past the end gives an empty
    // string.
    return first - 1 >= s.size() ? QString() : s.mid(first - 1, count);
}

// The integer part is the day number and the fraction the time. The 1e-6 keeps a fraction held
// just below a whole minute from losing it: 0.75 gives 1080 minutes, " 18:00". At midnight only
// the date is written.
QString gregorianText(double value)
{
    const double day = std::floor(value);
    const GregorianDate d = GregorianFromDays(static_cast<int64_t>(day));
    QString text = QString::asprintf("%04d/%02d/%02d", d.year, d.month, d.day);
    const int minutes = static_cast<int>((value - day) * 1440 + 1e-6);
    if (minutes > 0)
        text += QString::asprintf(" %02d:%02d", minutes / 60 % 24, minutes % 60);
    return text;
}

// The punch's value of a kind with formats 0..4; empty outside them.
QString dateFormat(const QString& text, int formatNo, bool gregorian)
{
    // For "1402/05/09": 0 gives "1402", 1 gives "02", 2 gives "05", 3 gives "09", 4 the whole
    // date. Gregorian text may carry " HH:MM", so its day is read from position 9 and format 4
    // keeps the first 10 characters.
    switch (formatNo) {
    case 0:
        return left(text, 4);
    case 1:
        return middle(text, 3, 2);
    case 2:
        return middle(text, 6, 2);
    case 3:
        return gregorian ? middle(text, 9, 2) : text.right(2);
    case 4:
        return gregorian ? left(text, 10) : text;
    default:
        return {};
    }
}

QString timeFormat(const QString& time, int formatNo)
{
    // For "08:30": 0 gives "08", 1 gives "30", 2 gives "480" (the hour times 60, minutes dropped),
    // 3 gives "08:30", 4 gives "0830".
    switch (formatNo) {
    case 0:
        return left(time, 2);
    case 1:
        return time.right(2);
    case 2:
        return QString::number(left(time, 2).toInt() * 60);
    case 3:
        return time;
    case 4:
        return left(time, 2) + time.right(2);
    default:
        return {};
    }
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    PrivateSaveFile file(path);
    if (!file.open())
        throw UserError("فايل ساخته نشد: " + path.toStdString(), file.errorString().toStdString());
    // A short write throws just like a failed commit, so the file is never committed partly
    // written.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw UserError("فايل نوشته نشد: " + path.toStdString(), file.errorString().toStdString());
}

QByteArray linesInCp1256(const QStringList& lines)
{
    QString text;
    // Every line, the last included, gets CR LF; an empty list gives an empty file.
    for (const QString& line : lines)
        text += line + "\r\n";
    return EncodeCp1256(text);
}

} // namespace

// Value " 42 ", width 5, fill "0", separator ";": align 0 gives "00042;", align 1 gives "42000;".
// With width 0 or less, only the separator is written.
QString PadColumn(const QString& value, int width, const QString& fill, int align, const QString& separator)
{
    const QString v = value.trimmed();
    const int n = std::max(0, width);
    const QString padding = fill.repeated(n);
    const QString column = align == 1 ? (v + padding).left(n) : (padding + v).right(n);
    return (n == 0 ? QString() : column) + separator;
}

QString ZeroPadField(const QString& value, int width)
{
    // "7" at width 3 gives "007" and "12345" gives "345"; a width of 0 or less gives an empty
    // field.
    const int n = std::max(0, width);
    if (n == 0)
        return {};
    QString v = value;
    if (v.size() < n)
        v = QString(n - v.size(), '0') + v;
    return v.right(n);
}

bool SummaryData::has(const QString& column) const
{
    // Compared without regard to case, like the lower-case keys of the rows.
    for (const QString& c : columns)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

SummaryData SummaryCommandData(const QList<reports::PersonTotals>& totals)
{
    return summaryData(totals, false);
}

SummaryData SummaryReportData(const QList<reports::PersonTotals>& totals)
{
    return summaryData(totals, true);
}

int DailyLeaveDays(db::Database& db, int personId, const calc::DayRange& days)
{
    QSqlQuery q = leaveRecords(db, personId, days, false);
    int total = 0;
    while (q.next()) {
        // The dates are read as Jalali day numbers and counted inclusively: 1402/05/09 to
        // 1402/05/11 gives 3. A record with either date unreadable adds nothing.
        const auto from = TryJalaliToDayNumber(q.value(0).toString().trimmed().toStdString());
        const auto to = TryJalaliToDayNumber(q.value(1).toString().trimmed().toStdString());
        if (from && to)
            total += *to - *from + 1;
    }
    return total;
}

int HourlyLeaveMinutes(db::Database& db, int personId, const calc::DayRange& days)
{
    QSqlQuery q = leaveRecords(db, personId, days, true);
    Millis total = 0;
    // The differences are summed in milliseconds and divided into minutes only at the end, so
    // partial minutes add up before the cut.
    while (q.next())
        total += ReadTimeLenient(q.value(3).toString().toStdString())
            - ReadTimeLenient(q.value(2).toString().toStdString());
    return static_cast<int>(total / kMinute);
}

void CheckSummaryLayout(const QList<SummaryColumn>& layout, const SummaryData& data)
{
    for (const SummaryColumn& c : layout) {
        // An empty source is a filler column and always passes.
        if (c.fldName.isEmpty() || silentSources().contains(c.fldName) || c.fldName == kLeaveDaysSource
            || data.has(c.fldName))
            continue;
        throw UserError(
            QString("ستون %1 فرمت خروجي فايل متني فيلد «%2» را مي خواهد که در اين خروجي وجود ندارد. "
                    "فرمت را اصلاح نماييد.")
                .arg(c.colNo)
                .arg(c.fldName)
                .toStdString());
    }
}

QStringList SummaryLines(const QList<SummaryColumn>& layout, const SummaryData& data,
    const std::function<int(int personId)>& leaveDays)
{
    // The check comes first so that a bad layout throws before any line is built.
    CheckSummaryLayout(layout, data);
    QStringList lines;
    for (const SummaryRow& row : data.rows) {
        QString line;
        for (const SummaryColumn& c : layout) {
            if (silentSources().contains(c.fldName))
                continue;
            QString value;
            // The leave-days source is tested first because the row has no value under that name.
            // A filler keeps an empty value, so its column is all fill, and format 1 takes the
            // display text.
            if (c.fldName == kLeaveDaysSource)
                value = QString::number(leaveDays(row.personId));
            else if (!c.fldName.isEmpty())
                value = (c.format == 1 ? row.shown : row.stored).value(c.fldName.toLower());
            line += PadColumn(value, c.fldLen, c.fillSpaceChar, c.align, c.seprator);
        }
        lines << line;
    }
    return lines;
}

void CheckSummaryLayoutDefined(db::Database& db)
{
    // An empty layout would pass CheckSummaryLayout, so it is refused here.
    if (LoadSummaryLayout(db).isEmpty())
        throw UserError(kNoSummaryLayoutMessage);
}

void WriteSummaryTextFile(
    db::Database& db, const QString& path, const SummaryData& data, const calc::DayRange& days)
{
    const QList<SummaryColumn> layout = LoadSummaryLayout(db);
    if (layout.isEmpty())
        throw UserError(kNoSummaryLayoutMessage);
    const QStringList lines
        = SummaryLines(layout, data, [&](int personId) { return DailyLeaveDays(db, personId, days); });
    writeWhole(path, linesInCp1256(lines));
}

QString WithTextSuffix(const QString& chosen)
{
    return chosen + ".txt";
}

QString PunchLine(const QList<PunchColumn>& layout, const PunchItem& punch)
{
    QString line;
    for (const PunchColumn& c : layout) {
        // Kinds match without regard to case. A kind not listed here, or a mode column that does
        // not match the punch, is skipped whole: no zeros and no width.
        const QString kind = c.fieldName.toLower();
        QString value;
        if (kind == "cardno")
            value = punch.cardNo;
        else if (kind == "sdate")
            value = dateFormat(punch.sDate, c.formatNo, false);
        else if (kind == "time")
            value = timeFormat(punch.time, c.formatNo);
        else if (kind == "enterexit" || kind == "morkhasi" || kind == "mamoryat") {
            // enterexit, morkhasi and mamoryat match punch modes 0, 1 and 2, and their value is
            // the column's FormatText.
            const int mode = kind == "enterexit" ? 0 : kind == "morkhasi" ? 1 : 2;
            if (punch.mode != mode)
                continue;
            value = c.formatText;
        } else if (kind == "mdate")
            value = dateFormat(gregorianText(punch.mDate), c.formatNo, true);
        else if (kind == "const")
            value = c.formatText;
        else
            continue;
        // Every value, text or number, is padded with zeros and cut to the column's width.
        line += ZeroPadField(value, c.space);
    }
    return line;
}

void WritePunchTextFile(db::Database& db, const QString& path, const QList<PunchItem>& punches)
{
    // The layout is loaded once for all punches; no punches give an empty file.
    const QList<PunchColumn> layout = LoadPunchLayout(db);
    QStringList lines;
    for (const PunchItem& p : punches)
        lines << PunchLine(layout, p);
    writeWhole(path, linesInCp1256(lines));
}

void CheckPunchExport(db::Database& db, int punchCount, const QString& path)
{
    // Checked in this order, so only the first problem is reported.
    if (punchCount == 0)
        throw UserError(kNoPunchesMessage);
    if (LoadPunchLayout(db).isEmpty())
        throw UserError(kNoPunchLayoutMessage);
    if (path.trimmed().isEmpty())
        throw UserError(kNoFileNameMessage);
}

QList<PunchItem> LoadStoredPunches(db::Database& db, const calc::WorkSelection& selection)
{
    QSqlQuery q
        = db.prepare("SELECT R.CARDNO, R.IOSDATE, R.IOTIME, R.IOMDATE, R.SETIOMODE, P.PERSONELSID "
                     "FROM IOFILERECORD R LEFT JOIN IOPERSONELS P ON R.CARDNO = P.PERSONELSCODE "
                     "WHERE R.IOSDATE >= ? AND R.IOSDATE <= ? ORDER BY R.CARDNO, R.IOSDATE, R.IOTIME");
    q.addBindValue(selection.days.firstText());
    q.addBindValue(selection.days.lastText());
    db::Database::run(q);
    QList<PunchItem> punches;
    while (q.next()) {
        // Punches of unknown cards belong to everyone's file only.
        if (!selection.persons.isEveryone()
            && (q.value(5).isNull() || !selection.persons.includes(q.value(5).toInt())))
            continue;
        punches << PunchItem{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).isNull() ? 0.0 : db.dateTimeValue(q.value(3)), q.value(4).toInt()};
    }
    return punches;
}

} // namespace qelvan::exports
