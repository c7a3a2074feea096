#pragma once

#include "terminals/driver.h"
#include "terminals/protocol.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>

#include <memory>

namespace qelvan::terminals {

// The "T40Face" family over its own network protocol: TCP, or UDP when the
// terminal refuses TCP.
class NativeDriver : public BufferedDriver {
public:
    NativeDriver();
    ~NativeDriver() override;

    DriverKind kind() const override { return DriverKind::Native; }
    DriverStatus open(const TerminalAddress& address) override;
    DriverStatus setEnabled(bool enabled) override;
    DriverStatus startRead(bool all, const std::string& since) override;
    DriverStatus sendName(int code, const QString& name) override;
    void close() override;
    bool isOpen() const override { return socket_ != nullptr; }

    bool overUdp() const { return udp_; }

private:
    DriverStatus connectSocket(const TerminalAddress& address, bool udp);
    DriverStatus handshake(uint32_t key);
    // Sends a request and waits for the packet that echoes its reply id,
    // sending again when none comes in time.
    std::optional<proto::Packet> request(uint16_t command, const proto::Bytes& data = {});
    // The next packet for the current reply id.
    std::optional<proto::Packet> receive();
    void send(const proto::Packet& packet);
    DriverStatus simple(uint16_t command, const proto::Bytes& data, const QString& failure);
    // One chunk of the prepared buffer into `out`.
    DriverStatus readChunk(uint32_t start, uint32_t size, proto::Bytes& out);
    // A stop asked for, or the read's overall time used up.
    bool givenUp() const { return stopRequested() || deadline_.hasExpired(); }

    std::unique_ptr<QAbstractSocket> socket_;
    bool udp_ = false;
    bool cut_ = false;
    uint16_t session_ = 0;
    uint16_t reply_ = 0;
    proto::TcpReassembler stream_;
    QString lastError_;
    QDeadlineTimer deadline_{QDeadlineTimer::Forever}; // of the read under way
};

// The messages a user sees.
inline constexpr const char* kNoReply = "پاسخي از دستگاه نرسيد";
inline constexpr const char* kConnectionCut = "ارتباط با دستگاه قطع شد";
inline constexpr const char* kWrongCommKey = "رمز ارتباط با دستگاه اشتباه است";
inline constexpr const char* kReadTooLong = "دريافت ترددها در زمان مجاز تمام نشد";
inline constexpr const char* kTooMuchData = "دستگاه بيش از داده خواسته شده فرستاد";
inline constexpr const char* kDatasetTooLarge
    = "اندازه اي که دستگاه براي ترددها اعلام کرد (%1 بايت) پذيرفتني نيست";

// Whatever a terminal announces, one read holds at most this many bytes
// (about six and a half million punches of the largest record).
inline constexpr uint32_t kLargestDataset = 256u << 20;
inline constexpr size_t kLargestRecord = 40;

// The time one read may take: a minute, and a second for every 32 KiB the
// terminal announced, at most a quarter of an hour.
std::chrono::milliseconds ReadTimeFor(uint64_t bytes);

inline constexpr const char* kSerialNeedsPlugin
    = "ارتباط سريال با اين دستگاه به افزونه سازنده دستگاه نياز دارد";

} // namespace qelvan::terminals
