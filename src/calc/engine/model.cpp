/*
 * Formats a message as a warnings-list line and counts a punch pair's minutes inside a break
 * window, failing with StageFailure on any unreadable time.
 */
#include "calc/engine/model.h"

#include "calc/engine/stage.h"
#include "calendar/jalali_day_number.h"

namespace qelvan::calc {

std::string MessageLine(const TIOErrors& m)
{
    return m.PersonCode + "  \t" + m.PersonName + " \t" + DayNumberToJalali(m.Day) + " -- \t" + m.Text;
}

int BreakOverlapMinutes(
    std::string_view pin, std::string_view pout, std::string_view breakFrom, std::string_view breakTo)
{
    // A blank break start means no break, so the punch times are not parsed at all.
    if (Trimmed(breakFrom).empty())
        return 0;
    const auto a = ReadTimeStrict(pin);
    const auto b = ReadTimeStrict(pout);
    const auto c = ReadTimeStrict(breakFrom);
    const auto d = ReadTimeStrict(breakTo);
    if (!a || !b || !c || !d)
        throw StageFailure("ساعت اشتباه است");
    return OverlapMinutes(*a, *b, *c, *d);
}

} // namespace qelvan::calc
