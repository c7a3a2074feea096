#pragma once

#include "terminals/driver.h"

namespace qelvan::terminals {

// "DF05": the maker's reader program DF05_ENG in the program's folder, run
// once per command; it writes the punches to Log.txt beside itself.
class ReaderProgramDriver : public BufferedDriver {
public:
    explicit ReaderProgramDriver(QString folder);

    DriverKind kind() const override { return DriverKind::ReaderProgram; }
    MarkerRule markerRule() const override { return MarkerRule::RunningMode; }
    DriverStatus open(const TerminalAddress& address) override;
    DriverStatus setEnabled(bool) override { return DriverStatus::success(); }
    DriverStatus startRead(bool all, const std::string& since) override;
    DriverStatus sendName(int code, const QString& name) override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }

    static QString programFileName();

private:
    // Runs the program with a command; true when it answers "1".
    DriverStatus run(const QString& command);

    QString folder_;
    TerminalAddress address_;
    bool open_ = false;
};

} // namespace qelvan::terminals
