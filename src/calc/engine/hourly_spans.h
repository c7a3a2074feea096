#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace qelvan::calc {

// A presence span of the hourly calculation, as a Temp_Calctime row holds it.
struct PresenceSpan {
    std::string Datein;
    int InTime = 0; // minutes after midnight
    std::string dateout;
    int OutTime = 0; // 0 while the span is open
    int SumTime = 0;
};

// Minutes of a time text: the first two characters as hours and the last two
// as minutes; 0 for blank text.
int MinutesOfTimeText(const std::string& text);

// "8:5" for 485 minutes: hours and minutes without leading zeros.
std::string MinutesToText(int minutes);

// Joins one card's punches (date, time), in date and time order, two by two
// into spans that may cross midnight. A punch already in a span (same date
// and time as an entry or exit) is counted once; a span whose exit time is
// 00:00 stays open and the next punch closes it again.
class SpanBuilder {
public:
    void add(const std::string& date, const std::string& time);
    const std::vector<PresenceSpan>& spans() const { return spans_; }

private:
    std::vector<PresenceSpan> spans_;
    std::set<size_t> open_; // spans whose OutTime is 0, by position
    std::unordered_map<std::string, int> entries_; // "date|minutes" of the spans' entries
    std::unordered_map<std::string, int> exits_; // and of their exits
};

} // namespace qelvan::calc
