/*
 * Prices slips in memory from a SlipInput. PriceSlips first refuses the whole input when a listed
 * person has several rate rows. Then, for each person in order, it appends detail rows for their
 * amounts, general coefficients, personal coefficients and the four rate rows, scales each row by
 * the attendance, and sums the rows into a master. A person with no detail rows gets no master and
 * no rows.
 */
#include "payroll/slip_pricing.h"

#include "core/user_error.h"

#include <QStringList>

namespace qelvan::payroll {

namespace {

using Attendance = SlipInput::Attendance;

// Stops before anyone is paid twice: several rate rows of one person would
// each price the same minutes.
void refuseSeveralRates(const SlipInput& input)
{
    // Names only persons in input.persons; simplified collapses the doubled spaces an empty code
    // or name would leave.
    QStringList named;
    for (const SlipInput::Person& p : input.persons)
        if (const auto r = input.rates.find(p.id); r != input.rates.end() && r->rows > 1)
            named << QString("%1 %2 %3").arg(p.code, p.firstName, p.lastName).simplified();
    if (!named.isEmpty())
        throw UserError((QString(kSeveralRatesMessage) + "\n" + named.join("\n")).toStdString());
}

// The amount goes to Ezafat or Kosor by type and the other side is zero; the scaled fields stay
// empty until scale is run.
SlipDetail detailRow(int person, Money amount, ItemType type, const QString& name, Proportion proportion)
{
    SlipDetail d;
    d.IOPERSONELSId = person;
    d.Ezafat = type == ItemType::Addition ? amount : Money();
    d.Kosor = type == ItemType::Deduction ? amount : Money();
    d.Name = name;
    d.Type = type;
    d.NesbatKarkard = proportion;
    return d;
}

// Per day multiplies by days worked, e.g. 200,000 for 22 days is 4,400,000; per hour multiplies by
// the worked minutes, then divides by 60.
void scale(SlipDetail& d, const Attendance& a)
{
    switch (d.NesbatKarkard) {
    case Proportion::Fixed:
        d.Ezafat_ = d.Ezafat;
        d.Kosor_ = d.Kosor;
        return;
    case Proportion::PerDayWorked:
        d.Ezafat_ = d.Ezafat.scaled(a.daysWorked, 1);
        d.Kosor_ = d.Kosor.scaled(a.daysWorked, 1);
        return;
    case Proportion::PerHourWorked:
        // Multiplied before the division: 50,000 an hour for 9,630 minutes is 8,025,000.
        d.Ezafat_ = d.Ezafat.scaled(a.working, 60);
        d.Kosor_ = d.Kosor.scaled(a.working, 60);
        return;
    }
    // A stored code of no known mode.
    d.Ezafat_.reset();
    d.Kosor_.reset();
}

} // namespace

// A linear scan that keeps the detail order.
QList<SlipDetail> SlipData::detailsOf(int personId) const
{
    QList<SlipDetail> rows;
    for (const SlipDetail& d : details)
        if (d.IOPERSONELSId == personId)
            rows << d;
    return rows;
}

SlipData PriceSlips(const SlipInput& input)
{
    refuseSeveralRates(input);

    // Amounts of unknown items are dropped here, so coefficients of those items find no base
    // either; the pointers stay valid while input is alive.
    QHash<int, QList<const SlipInput::Amount*>> amountsOf;
    for (const SlipInput::Amount& a : input.amounts)
        if (input.items.contains(a.item))
            amountsOf[a.person] << &a;

    SlipData data;
    data.masters.reserve(input.persons.size());
    for (const SlipInput::Person& p : input.persons) {
        const qsizetype first = data.details.size();
        const QList<const SlipInput::Amount*> own = amountsOf.value(p.id);
        for (const SlipInput::Amount* a : own) {
            const SlipInput::Item& item = input.items[a->item];
            data.details << detailRow(p.id, a->mablagh, item.type, item.name, a->proportion);
        }
        // Two passes over all coefficients: general ones first, then this person's own.
        for (const bool general : {true, false})
            for (const SlipInput::Coefficient& c : input.coefficients) {
                // In the general pass only person 0 passes; in the personal pass only rows of this
                // person.
                if ((c.person == 0) != general || (!general && c.person != p.id))
                    continue;
                // A coefficient yields one row per amount of its item: 7 percent of 1,000,000 is a
                // row of 70,000, scaled later by the base amount's mode.
                for (const SlipInput::Amount* a : own)
                    if (a->item == c.item)
                        // A derived item follows its base amount's proportion mode.
                        data.details << detailRow(
                            p.id, a->mablagh.percent(c.percent), c.type, c.name, a->proportion);
            }
        // With no attendance entry, the zeros of a default Attendance are used.
        const Attendance at = input.attendance.value(p.id);
        // A person with a rates entry always gets all four rows, even at zero minutes; they are
        // Fixed because the rate is already per minute: 1,000 a minute for 90 minutes is 90,000.
        if (const auto r = input.rates.find(p.id); r != input.rates.end()) {
            const auto priced = [&](Money rate, long long minutes, ItemType type, const char* name) {
                data.details << detailRow(p.id, rate.scaled(minutes, 1), type, name, Proportion::Fixed);
            };
            priced(r->overtime, at.overtime, ItemType::Addition, kOvertimeName);
            priced(r->holiday, at.holiday, ItemType::Addition, kHolidayWorkName);
            priced(r->shortfall, at.shortfall, ItemType::Deduction, kShortfallName);
            priced(r->mission, at.mission, ItemType::Addition, kMissionName);
        }
        // first was taken before any row was appended, so equal sizes mean this person added
        // nothing.
        if (data.details.size() == first)
            continue; // nothing to pay or keep back: no slip
        SlipMaster m;
        m.PERSONELSID = p.id;
        m.PERSONELSCODE = p.code;
        m.PERSONELSFIRSTNAME = p.firstName;
        m.PERSONELSLASTNAMES = p.lastName;
        m.PERSONELSAX = p.photo;
        m.Karkard = at.working;
        m.EzafeKar = at.overtime;
        m.TatilKar = at.holiday;
        m.KasreKar = at.shortfall;
        m.Mamoryat = at.mission;
        m.IsKarkard = at.daysWorked;
        // Scaling is done here, once each row's attendance is known; the entered and the scaled
        // amounts are summed into separate totals.
        for (qsizetype i = first; i < data.details.size(); ++i) {
            SlipDetail& d = data.details[i];
            scale(d, at);
            m.Ezafat += d.Ezafat;
            m.Kosor += d.Kosor;
            m.Ezafat_ += d.Ezafat_.value_or(Money());
            m.Kosor_ += d.Kosor_.value_or(Money());
        }
        m.Hoghogh = m.Ezafat - m.Kosor;
        m.Hoghogh_ = m.Ezafat_ - m.Kosor_;
        data.masters << m;
    }
    return data;
}

} // namespace qelvan::payroll
