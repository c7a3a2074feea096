#pragma once

#include "terminals/driver.h"

#include <QLibrary>

namespace qelvan::terminals {

// "T30Face" and "T20Face": the maker's library EACMCDLL, loaded at run time
// from the program's folder, writes the punches to a record file.
class EacmDriver : public BufferedDriver {
public:
    explicit EacmDriver(QString folder);
    ~EacmDriver() override;

    DriverKind kind() const override { return DriverKind::EACMCDLL; }
    MarkerRule markerRule() const override { return MarkerRule::RunningMode; }
    DriverStatus open(const TerminalAddress& address) override;
    // The terminal is not disabled while it is read: nothing to call.
    DriverStatus setEnabled(bool) override { return DriverStatus::success(); }
    DriverStatus startRead(bool all, const std::string& since) override;
    DriverStatus sendName(int code, const QString& name) override;
    void close() override;
    bool isOpen() const override { return open_; }

    static QString libraryFileName();

private:
    using InitConnectFn = int (*)(const char* ip, int port);
    using AuthCommFn = int (*)(const char* user, const char* password, char* reply);
    using GetRecordFn = int (*)(const char* query, const char* recordFile, const char* dataFolder);
    using DisConnectFn = int (*)();

    QString folder_;
    QLibrary library_;
    bool open_ = false;
    InitConnectFn initConnect_ = nullptr;
    AuthCommFn authComm_ = nullptr;
    GetRecordFn getRecord_ = nullptr;
    DisConnectFn disConnect_ = nullptr;
};

inline constexpr int kEacmPort = 33302;
inline constexpr const char* kWrongPasswordText = "رمز ارتباط با دستگاه اشتباه است";

} // namespace qelvan::terminals
