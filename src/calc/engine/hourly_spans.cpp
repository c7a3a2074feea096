/*
 * Reads time texts as minutes and joins punches into presence spans for the hourly calculation.
 * SpanBuilder::add is called once per punch in date and time order. A punch matching any recorded
 * entry or exit is dropped; while a span is open, the next punch closes the open span with the
 * lowest position; otherwise it opens a new span. A span closed at minute 0 stays open, so the
 * next punch replaces its exit and removes the old exit from the exit counts.
 */
#include "calc/engine/hourly_spans.h"

#include "calc/engine/time.h"
#include "calendar/jalali_day_number.h"
#include "calendar/text_number.h"

namespace qelvan::calc {

int MinutesOfTimeText(const std::string& text)
{
    const std::string_view t = Trimmed(text);
    if (t.empty())
        return 0;
    const int hours = ParseInt(t.substr(0, 2)).value_or(0);
    // For "08:30", "08" and "30" give 510 minutes; a part that does not parse counts as 0.
    const int minutes = ParseInt(t.substr(t.size() >= 2 ? t.size() - 2 : 0)).value_or(0);
    return hours * 60 + minutes;
}

std::string MinutesToText(int minutes)
{
    return std::to_string(minutes / 60) + ":" + std::to_string(minutes % 60);
}

void SpanBuilder::add(const std::string& date, const std::string& time)
{
    const int m = MinutesOfTimeText(time);
    const std::string key = date + "|" + std::to_string(m);
    if (entries_.count(key) || exits_.count(key))
        return;
    if (!open_.empty()) {
        const size_t at = *open_.begin();
        PresenceSpan& s = spans_[at];
        if (!s.dateout.empty()) {
            // Re-closing a span whose exit was at 00:00: its old exit goes.
            const std::string old = s.dateout + "|" + std::to_string(s.OutTime);
            if (--exits_[old] == 0)
                exits_.erase(old);
        }
        s.dateout = date;
        s.OutTime = m;
        const auto in = TryJalaliToDayNumber(Trimmed(s.Datein));
        const auto out = TryJalaliToDayNumber(Trimmed(date));
        // An unreadable date counts as the same day. Entry at 22:00 (1320) and exit at 02:00 (120)
        // the next day give 120 + 1440 - 1320 = 240.
        const int days = in && out ? static_cast<int>(*out - *in) : 0;
        s.SumTime = s.OutTime + days * 1440 - s.InTime;
        ++exits_[key];
        // An exit at minute 0 leaves the span in the open set.
        if (m != 0)
            open_.erase(open_.begin());
        return;
    }
    spans_.push_back({date, m, {}, 0, 0});
    open_.insert(spans_.size() - 1);
    ++entries_[key];
}

} // namespace qelvan::calc
