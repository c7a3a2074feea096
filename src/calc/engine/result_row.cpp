/*
 * Turns one computed day of a person into a ResultRow for the report table. Identity fields come
 * from the person, the date and weekday name come from the day number, and every figure is read
 * back from the day's minute slots. A few fields are cleared by rule: absent days of a day shift
 * carry no delay, hurry or under-time, and a day with unpaid leave gets IsKarkard 0.
 */
#include "calc/engine/result_row.h"

#include "calendar/jalali_day_number.h"
#include "calendar/persian_names.h"

namespace qelvan::calc {

namespace {

Millis finalBalance(Millis balance)
{
    // A kUnlimited balance is written as 0.
    return balance == kUnlimited ? 0 : balance;
}

} // namespace

ResultRow MakeResultRow(const TPersonRec& person, const TIODates& day)
{
    ResultRow r;
    r.PersonID = person.PersonId;
    r.CardNo = person.Code;
    r.FullName = person.FullName;
    r.Day = day.Day;
    r.Date = DayNumberToJalali(day.Day);
    r.DayName = std::string(PersianWeekdayName(JalaliWeekday(day.Day)));
    // Punches in consecutive twos; the made-up midnight punches are stored as zero.
    const size_t count = std::min<size_t>(day.Punches.size(), r.InOut.size());
    // Punches past the 30 InOut columns are dropped, and unused columns stay 0.
    for (size_t k = 0; k < count; ++k) {
        const Millis t = day.Punches[k].Time;
        r.InOut[k] = (t == 0 || t == HoursMinutes(23, 59)) ? 0 : t;
    }
    r.Hozor = day.Hozor.value();
    r.Working = day.Working.value();
    r.OverTimeFirst = day.OverTimeFirst.value();
    r.OverTimeLast = day.OverTimeLast.value();
    r.OverTimeAll = day.OverTimeAll.value();
    // Absence counts only when no presence minute was recorded; for example, IsGhayeb 1 with Hozor
    // at 00:10 still gives 0.
    r.IsGhayeb = day.IsGhayeb == 1 && !day.Hozor.positive() ? 1 : 0;
    const bool absentDayShift = person.Shift.IsDayShift && r.IsGhayeb == 1;
    r.Delay = absentDayShift ? 0 : day.Delay.value();
    r.Hurry = absentDayShift ? 0 : day.Hurry.value();
    r.UnderTimeAll = absentDayShift ? 0 : day.UnderTimeAll.value();
    r.Flag = day.Flag;
    r.DayType = day.Holiday ? 1 : 0;
    r.Morakhasi = day.Morakhasi.value();
    r.Mamoryat = day.Mamoryat.value();
    r.MorEstehgagi = day.MorEstehgagi.value();
    r.MorEstelaji = day.MorEstelaji.value();
    r.MorBiHoghogh = day.MorBiHoghogh.value();
    r.MorEstehgagiMande = day.MorEstehgagiMande;
    r.MorEstelajiMande = day.MorEstelajiMande;
    r.MorBiHoghoghMande = day.MorBiHoghoghMande;
    // The final balances are the person's, not the day's, so every row of the same person repeats
    // them.
    r.MorEstehgagiMandeFinal = finalBalance(person.Balance1);
    r.MorEstelajiMandeFinal = finalBalance(person.Balance2);
    r.MorBiHoghoghMandeFinal = finalBalance(person.Balance3);
    r.OverTimeHoliday = day.OverTimeHoliday.value();
    r.IsKarkard = day.MorBiHoghogh.positive() ? 0 : day.IsKarkard;
    r.IsHourMorkhasi = day.IsHourMorkhasi;
    r.IsHourMamoriat = day.IsHourMamoriat;
    r.MorkhasiName = day.MorkhasiName;
    r.MamoriatName = day.MamoriatName;
    return r;
}

} // namespace qelvan::calc
