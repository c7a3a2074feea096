#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qelvan::terminals {

// The drivers a terminal model maps to.
enum class DriverKind { FK524PXN, SBXPC, EACMCDLL, FP_CLOCK, Native, ReaderProgram };

// A registry row's way to its terminal. The password is the terminal's comm
// key: a secret, never written to a log or a message.
struct TerminalAddress {
    int deviceId = 0;
    int machine = 1; // DEVICENMBER
    bool network = true;
    int comPort = 1;
    QString ip;
    int port = 4370;
    uint32_t password = 0;
};

// A punch as a terminal gives it.
struct DriverPunch {
    std::string card; // the enrolment number as text
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Success, or why not (Persian).
struct DriverStatus {
    bool ok = true;
    QString reason;
    static DriverStatus success() { return {}; }
    static DriverStatus failure(QString why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

// How marker cards turn into leave or mission: network terminals give every
// punch and the list's last row is replaced (the append rule); reader files
// carry a running mode from the marker line to the next line.
enum class MarkerRule { Append, RunningMode };

struct DriverOptions {
    std::chrono::milliseconds replyTimeout{3000};
    int attempts = 3; // sends of one request before it counts as lost
    std::chrono::milliseconds programTimeout{60000}; // reader program, record file
    // The overall bound of one read of punches; none: from what the terminal
    // announces (ReadTimeFor).
    std::optional<std::chrono::milliseconds> readTime;
    const std::atomic<bool>* stop = nullptr;
    std::function<void(int64_t done, int64_t total)> progress; // bytes or punches read
};

// One terminal connection. All calls block up to their timeouts, so they run
// on a worker thread; an object is used by one thread at a time.
class TerminalDriver {
public:
    virtual ~TerminalDriver() = default;
    virtual DriverKind kind() const = 0;
    virtual MarkerRule markerRule() const { return MarkerRule::Append; }

    virtual DriverStatus open(const TerminalAddress& address) = 0;
    virtual DriverStatus setEnabled(bool enabled) = 0;
    // Reads the punches after `since` ("yyyy-MM-dd HH:mm:ss", empty for every
    // punch) or all of them. A failure partway keeps the punches read so far
    // for next().
    virtual DriverStatus startRead(bool all, const std::string& since) = 0;
    virtual std::optional<DriverPunch> next() = 0;
    virtual DriverStatus sendName(int code, const QString& name) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    void setOptions(DriverOptions options) { options_ = std::move(options); }
    const DriverOptions& options() const { return options_; }

protected:
    bool stopRequested() const { return options_.stop && options_.stop->load(); }
    DriverOptions options_;
};

// A driver that holds punches read in one go and hands them out one by one.
class BufferedDriver : public TerminalDriver {
public:
    std::optional<DriverPunch> next() override
    {
        if (cursor_ >= punches_.size())
            return std::nullopt;
        return punches_[cursor_++];
    }

protected:
    void resetPunches()
    {
        punches_.clear();
        cursor_ = 0;
    }
    std::vector<DriverPunch> punches_;
    size_t cursor_ = 0;
};

} // namespace qelvan::terminals
