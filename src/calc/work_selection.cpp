#include "calc/work_selection.h"

#include "calendar/dz_jalali_calender.h"
#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/database.h"

#include <QSqlQuery>

namespace qelvan::calc {

namespace {

constexpr qsizetype kMaxListedIds = 500;

bool blankPeriod(const QString& text)
{
    return text.trimmed().isEmpty() || text == "    /  /  ";
}

} // namespace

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
    if (everyone_ || ids_.size() > kMaxListedIds)
        return {};
    if (ids_.isEmpty())
        return "1 = 0";
    QStringList marks;
    for (int id : ids_) {
        marks << "?";
        values << id;
    }
    return column + " IN (" + marks.join(", ") + ")";
}

QString WorkSelection::PersonIdList() const
{
    if (Filter.isEveryone())
        return {};
    if (PersonIds.isEmpty())
        return "0";
    QStringList parts;
    for (int id : PersonIds)
        parts << QString::number(id);
    return parts.join(',');
}

QString WorkSelection::CardCodeList() const
{
    if (scope == Scope::Person)
        return CardCodes.join(',');
    if (Filter.isEveryone())
        return {};
    if (CardCodes.isEmpty())
        return "''";
    QStringList quoted;
    for (const QString& c : CardCodes)
        quoted << "'" + c + "'";
    return quoted.join(',');
}

void ResolveWorkSelection(db::Database& db, WorkSelection& s)
{
    if (blankPeriod(s.FromJalali) || blankPeriod(s.ToJalali))
        throw UserError(kNoPeriodMessage);
    s.PersonIds.clear();
    s.CardCodes.clear();
    s.Filter = PersonFilter::everyone();

    if (s.scope == Scope::Person && (s.PersonIndex >= 0 || s.PersonId > 0)) {
        s.PersonIds = {s.PersonId};
        QSqlQuery q
            = db.prepare("SELECT PERSONELSCODE, PERSONELSTARIKHTARK FROM IOPERSONELS WHERE PERSONELSID = ?");
        q.addBindValue(s.PersonId);
        db::Database::run(q);
        if (q.next() && db::IsBlank(q.value(1)))
            s.CardCodes = {q.value(0).toString()};
        s.Filter = PersonFilter::only(s.PersonIds);
    } else if (s.scope == Scope::Group && (s.GroupIndex >= 0 || s.GroupId > 0)) {
        QSqlQuery q = db.prepare(
            "SELECT PERSONELSCODE, PERSONELSID, PERSONELSTARIKHTARK FROM IOPERSONELS WHERE GROUPSID = ? "
            "ORDER BY PERSONELSID");
        q.addBindValue(s.GroupId);
        db::Database::run(q);
        while (q.next()) {
            if (!db::IsBlank(q.value(2)))
                continue;
            s.CardCodes << q.value(0).toString();
            s.PersonIds << q.value(1).toInt();
        }
        s.Filter = PersonFilter::only(s.PersonIds);
    }

    s.FromDay = JalaliToDayNumber(s.FromJalali.trimmed().toStdString());
    s.ToDay = JalaliToDayNumber(s.ToJalali.trimmed().toStdString());
    TDzJalaliCalender calendar;
    s.FromGregorianText
        = QString::fromStdString(calendar.JalaliToGregorianIso(s.FromJalali.trimmed().toStdString()));
    s.ToGregorianText
        = QString::fromStdString(calendar.JalaliToGregorianIso(s.ToJalali.trimmed().toStdString()));
    s.FromDate = DayNumberToDateTime(s.FromDay);
    s.ToDate = DayNumberToDateTime(s.ToDay);
}

} // namespace qelvan::calc
