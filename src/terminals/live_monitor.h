#pragma once

#include "terminals/drivers.h"
#include "terminals/terminal_registry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace qelvan::db {
class Database;
}

namespace qelvan::terminals {

// A punch of the day as the live window lists it.
struct ShownPunch {
    int machine = 0;
    QString time;
    QString name;
    QByteArray photo;
};

// The punches of a Jalali day with their person's name and photo, newest first.
QList<ShownPunch> DayPunches(db::Database& db, const QString& jalaliDate);

enum class LiveOutcome { Recorded, AlreadyThere, UnknownCard };

// Writes a live punch of a known card unless a punch of the same card, day
// and minute is there already.
LiveOutcome RecordLivePunch(db::Database& db, const DriverPunch& punch, int machine);

inline constexpr const char* kUnknownCard = "کارت مورد نظر يافت نشد  ";
inline constexpr int kGateCount = 4;

// Live monitoring: terminals with machine numbers 1 to 4 each hold a gate;
// their connections stay open between polls and are opened again only after
// a failure. Used from one thread.
class LiveMonitor {
public:
    using DriverFactory = std::function<std::unique_ptr<TerminalDriver>(DriverKind)>;

    LiveMonitor(db::Database& db, DriverFactory factory, DriverOptions options = {});
    ~LiveMonitor();

    struct Gate {
        Terminal terminal;
        std::unique_ptr<TerminalDriver> driver;
    };

    // Connects every registered terminal; the status lines say how each went.
    QStringList connectAll();
    struct PollResult {
        int recorded = 0;
        QStringList messages; // unknown cards, terminals that failed
    };
    PollResult poll();
    void closeAll();

    const std::array<std::unique_ptr<Gate>, kGateCount>& gates() const { return gates_; }

private:
    bool reconnect(Gate& gate, QStringList& messages);

    db::Database& db_;
    DriverFactory factory_;
    DriverOptions options_;
    std::array<std::unique_ptr<Gate>, kGateCount> gates_;
};

} // namespace qelvan::terminals
