#pragma once

#include "calc/engine/model.h"
#include "calc/work_selection.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qelvan::db {
class Database;
}

namespace qelvan::calc {

struct RunRequest {
    WorkSelection selection;
    bool rounding = false; // the rounding variant of punch loading
    bool summary = true; // afterwards, the leave and mission summary of the rows
    // Persons are loaded, computed and stored in chunks of about this many
    // person-days, so memory stays bounded whatever the period and staff.
    size_t personDaysPerChunk = 62'000;
};

// A run's messages in the order they were added. A long period can make
// millions of them, most alike: each person and each text is kept once.
class RunMessages {
public:
    void add(const TIOErrors& message);
    void append(const RunMessages& other);
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    TIOErrors operator[](size_t i) const;

    class const_iterator {
    public:
        const_iterator(const RunMessages* owner, size_t i)
            : owner_(owner)
            , i_(i)
        {
        }
        TIOErrors operator*() const { return (*owner_)[i_]; }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }

    private:
        const RunMessages* owner_;
        size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, entries_.size()}; }

private:
    struct Person {
        int id = 0;
        std::string code;
        std::string name;
    };
    struct Entry {
        uint32_t person;
        int32_t day;
        uint32_t text;
    };
    std::vector<Person> persons_;
    std::deque<std::string> texts_; // stable: textIndex_ views them
    std::unordered_map<std::string_view, uint32_t> textIndex_;
    std::vector<Entry> entries_;
};

struct RunReport {
    RunMessages messages;
    int persons = 0;
    int64_t rows = 0;
    bool stopped = false; // stopped before the results were replaced: the old rows stay
    // Where the time went, in seconds: reading, building and computing the
    // models, and deleting, writing and committing the rows.
    double loadSeconds = 0;
    double computeSeconds = 0;
    double storeSeconds = 0;
};

// Progress of a run: percent 0..100 and a status line.
using RunProgress = std::function<void(int percent, const QString& status)>;

inline constexpr const char* kRunFinishedMessage = "عمليات به پايان رسيد";
inline constexpr const char* kSummaryStatus = "محاسبه مرخصي و ماموريت";
inline constexpr const char* kRunStoppedMessage = "عمليات محاسبه متوقف شد؛ نتايج قبلي دست نخورده ماند";

// Loads, pairs and computes the selection's employees over its period, then
// replaces their result rows of the period, with the leave and mission
// summary of those rows, in one transaction: a stop or a failure leaves the
// old rows and their summaries. Stops between steps (and between employees)
// when `stop` is set. Database failures throw UserError.
RunReport CalculatePersons(db::Database& db, const RunRequest& request, const std::atomic<bool>& stop,
    const RunProgress& progress = {});

} // namespace qelvan::calc
