#pragma once

#include "services/table_service.h"
#include "terminals/driver.h"

#include <QList>

namespace qelvan::terminals {

// A row of IODEVICE as the drivers need it.
struct Terminal {
    int id = 0;
    QString name;
    QString type;
    int machine = 0;
    bool network = true;
    int comPort = 0;
    QString ip;
    int port = 0;
    uint32_t password = 0; // secret

    TerminalAddress address() const;
};

// The terminal registry (IODEVICE): the checks of a save, in the clerk's order.
class TerminalService : public services::TableService {
public:
    explicit TerminalService(db::Database& db);

protected:
    void check(services::Record& record, bool isNew) override;
    // A removed terminal's "new punches" marker goes with it.
    void beforeRemove(const QVariant& key) override;
};

// The port a model's terminals answer on when nothing else is typed.
int DefaultPort(const QString& model);

// The password column as text, read as a number; anything else counts as 0.
uint32_t PasswordNumber(const QVariant& value);

// Every registered terminal, in table order.
QList<Terminal> LoadTerminals(db::Database& db);
// The terminal of this id; UserError when there is none.
Terminal LoadTerminal(db::Database& db, int id);
Terminal TerminalFromRecord(const services::Record& record);

// The last punch downloaded from a terminal ("yyyy-MM-dd HH:mm:ss"), empty
// before the first download or when the remembered one lies more than a day
// ahead of now.
std::string LastPunchOf(db::Database& db, int deviceId);
// Moves the marker forward (never back, never past a day after now; one that
// lies there is replaced), joining the caller's transaction.
void RememberLastPunch(db::Database& db, int deviceId, const std::string& lastPunch);

} // namespace qelvan::terminals
