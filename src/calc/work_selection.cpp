/*
 * Turns typed dates into day numbers, and a person scope into the WorkSelection that commands work
 * on. The text overload of ResolveSelection calls ParsePeriod, which calls ParseDay for each end.
 * The range overload then checks the employee or group against IOPERSONELS and IOGROUPS and fills
 * the PersonFilter and the card codes. ParseDay accepts Gregorian dates with dashes or Jalali
 * dates with slashes, and it throws UserError naming the problem. PersonFilter keeps its ids both
 * as a list, for SQL conditions, and as a set, for includes().
 */
#include "calc/work_selection.h"

#include "calendar/date_time_value.h"
#include "calendar/jalali_day_number.h"
#include "core/persian_digits.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/employment.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace qelvan::calc {

namespace {

// Above this many ids condition() returns nothing, and callers filter the rows they read with
// includes() instead.
constexpr qsizetype kMaxListedIds = 500;

bool blankDate(const QString& text)
{
    return IsBlankDate(text.toStdString());
}

QString gregorianText(int32_t day)
{
    // The day number goes through its date-time value to a day count and then to a zero-padded
    // Gregorian date such as "2024/03/05".
    const GregorianDate g = GregorianFromDays(static_cast<int64_t>(DayNumberToDateTime(day)));
    return QString::asprintf("%04d/%02d/%02d", g.year, g.month, g.day);
}

UserError wrongDate(const QString& typed)
{
    return UserError(std::string(kWrongDateMessage), typed.toStdString());
}

} // namespace

QString DayRange::firstText() const
{
    return QString::fromStdString(DayNumberToJalali(first));
}
QString DayRange::lastText() const
{
    return QString::fromStdString(DayNumberToJalali(last));
}
QString DayRange::firstGregorianText() const
{
    return gregorianText(first);
}
QString DayRange::lastGregorianText() const
{
    return gregorianText(last);
}
double DayRange::firstDate() const
{
    return DayNumberToDateTime(first);
}
double DayRange::lastDate() const
{
    return DayNumberToDateTime(last);
}

int32_t ParseDay(const QString& typed)
{
    // Checked before trimming and digit conversion, so a blank entry gets the no-date message
    // rather than the wrong-date one.
    if (blankDate(typed))
        throw UserError(kNoDateMessage);
    // Persian digits become ASCII, so both patterns need only \d.
    const QString text = AsciiDigits(typed.trimmed());
    static const QRegularExpression jalali(R"(^(\d{1,4})/(\d{1,2})/(\d{1,2})$)");
    static const QRegularExpression gregorian(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)");
    // The dash form is tried first. Its year must be 1900..2100 and its day must exist, so
    // "2024-02-30" fails on 30 > 29.
    if (const auto m = gregorian.match(text); m.hasMatch()) {
        const int y = m.captured(1).toInt();
        const int mo = m.captured(2).toInt();
        const int d = m.captured(3).toInt();
        if (y < 1900 || y > 2100 || mo < 1 || mo > 12 || d < 1 || d > GregorianMonthLength(y, mo))
            throw wrongDate(typed);
        // Converts the Gregorian day count to a date-time value and then to a day number.
        return static_cast<int32_t>(DateTimeToDayNumber(static_cast<double>(DaysFromGregorian(y, mo, d))));
    }
    // The year may have 1 to 4 digits, so "99/1/1" matches here and then fails the range check
    // below.
    const auto m = jalali.match(text);
    if (!m.hasMatch())
        throw wrongDate(typed);
    const int year = m.captured(1).toInt();
    // A year such as 2024 typed with slashes gets a message pointing to the YYYY-MM-DD form
    // instead of the plain range error.
    if (year >= 1900 && year <= 2100)
        throw UserError(QString("سال %1 سال شمسي نيست؛ تاريخ ميلادي را به صورت YYYY-MM-DD بنويسيد")
                            .arg(year)
                            .toStdString(),
            typed.toStdString());
    if (year < kFirstJalaliYear || year > kLastJalaliYear)
        throw UserError(QString("سال %1 خارج از بازه %2 تا %3 است")
                            .arg(year)
                            .arg(kFirstJalaliYear)
                            .arg(kLastJalaliYear)
                            .toStdString(),
            typed.toStdString());
    // EncodeJalaliDay is empty for a month or day that does not exist in that year.
    const auto day = EncodeJalaliDay(year, m.captured(2).toInt(), m.captured(3).toInt());
    if (!day)
        throw wrongDate(typed);
    return *day;
}

DayRange ParsePeriod(const QString& from, const QString& to)
{
    // Blank ends are caught here so that the period message wins over ParseDay's no-date message.
    if (blankDate(from) || blankDate(to))
        throw UserError(kNoPeriodMessage);
    DayRange range{ParseDay(from), ParseDay(to)};
    // Equal ends are allowed, giving a one-day period.
    if (range.first > range.last)
        throw UserError(kReversedPeriodMessage, (range.firstText() + " > " + range.lastText()).toStdString());
    return range;
}

// Duplicates stay in ids_ but collapse in set_; an empty list gives a filter that includes nobody.
PersonFilter PersonFilter::only(const QList<int>& ids)
{
    PersonFilter f;
    f.everyone_ = false;
    f.ids_ = ids;
    f.set_ = QSet<int>(ids.begin(), ids.end());
    return f;
}

QString PersonFilter::condition(const QString& column, QVariantList& values) const
{
    // An empty string means no SQL restriction, so for everyone or a long list the rows read are
    // narrowed only by includes().
    if (everyone_ || ids_.size() > kMaxListedIds)
        return {};
    // An empty list must match no rows, whereas an empty condition would match them all.
    if (ids_.isEmpty())
        return "1 = 0";
    // Example: ids {4, 9} and column "P" give "P IN (?, ?)", with 4 and 9 appended to values in
    // the same order as the marks.
    QStringList marks;
    for (int id : ids_) {
        marks << "?";
        values << id;
    }
    return column + " IN (" + marks.join(", ") + ")";
}

WorkSelection ResolveSelection(db::Database& db, const DayRange& days, const PersonScope& scope)
{
    WorkSelection s;
    s.days = days;
    s.scope = scope;
    // Everyone passes both branches untouched, keeping the default everyone filter and no card
    // codes.
    if (scope.kind == PersonScope::Kind::Person) {
        QSqlQuery q
            = db.prepare("SELECT PERSONELSCODE, PERSONELSTARIKHTARK FROM IOPERSONELS WHERE PERSONELSID = ?");
        q.addBindValue(scope.id);
        db::Database::run(q);
        if (!q.next())
            throw UserError(kUnknownPersonMessage, std::to_string(scope.id));
        // A former employee still forms a one-person filter but contributes no card code.
        if (db::StillEmployed(q.value(1)))
            s.cardCodes = {q.value(0).toString()};
        s.persons = PersonFilter::only({scope.id});
    } else if (scope.kind == PersonScope::Kind::Group) {
        // Checked separately, so an unknown group throws while an existing group with no current
        // members yields an empty filter.
        QSqlQuery exists = db.prepare("SELECT 1 FROM IOGROUPS WHERE GROUPSID = ?");
        exists.addBindValue(scope.id);
        db::Database::run(exists);
        if (!exists.next())
            throw UserError(kUnknownGroupMessage, std::to_string(scope.id));
        QSqlQuery q = db.prepare(
            "SELECT PERSONELSCODE, PERSONELSID, PERSONELSTARIKHTARK FROM IOPERSONELS WHERE GROUPSID = ? "
            "ORDER BY PERSONELSID");
        q.addBindValue(scope.id);
        db::Database::run(q);
        QList<int> ids;
        // Rows come ordered by id, so cardCodes and ids stay parallel; rows of people no longer
        // employed are skipped in both.
        while (q.next()) {
            if (!db::StillEmployed(q.value(2)))
                continue;
            s.cardCodes << q.value(0).toString();
            ids << q.value(1).toInt();
        }
        s.persons = PersonFilter::only(ids);
    }
    return s;
}

WorkSelection ResolveSelection(
    db::Database& db, const QString& from, const QString& to, const PersonScope& scope)
{
    return ResolveSelection(db, ParsePeriod(from, to), scope);
}

} // namespace qelvan::calc
