#pragma once

// The binary network protocol of the "T40Face" terminal family (port 4370):
// packets, checksum, the comm key, packed time and the record layouts.
// Standard C++ only, shared by the driver and the emulator.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelvan::terminals::proto {

using Bytes = std::vector<uint8_t>;

inline constexpr uint16_t kDefaultPort = 4370;

enum Command : uint16_t {
    CMD_USER_WRQ = 8,
    CMD_ATTLOG_RRQ = 13,
    CMD_CLEAR_ATTLOG = 15,
    CMD_GET_FREE_SIZES = 50,
    CMD_REG_EVENT = 500,
    CMD_CONNECT = 1000,
    CMD_EXIT = 1001,
    CMD_ENABLEDEVICE = 1002,
    CMD_DISABLEDEVICE = 1003,
    CMD_REFRESHDATA = 1013,
    CMD_AUTH = 1102,
    CMD_PREPARE_DATA = 1500,
    CMD_DATA = 1501,
    CMD_FREE_DATA = 1502,
    CMD_PREPARE_BUFFER = 1503,
    CMD_READ_BUFFER = 1504,
    CMD_ACK_OK = 2000,
    CMD_ACK_ERROR = 2001,
    CMD_ACK_DATA = 2002,
    CMD_ACK_RETRY = 2003,
    CMD_ACK_REPEAT = 2004,
    CMD_ACK_UNAUTH = 2005,
    CMD_ACK_UNKNOWN = 65535,
};

inline constexpr uint8_t kTcpMagic[4] = {0x50, 0x50, 0x82, 0x7D};
inline constexpr size_t kHeaderSize = 8;
inline constexpr size_t kTcpPrefixSize = 8;
// Largest chunk a READ_BUFFER asks for.
inline constexpr uint32_t kTcpChunk = 0xFFC0;
inline constexpr uint32_t kUdpChunk = 16 * 1024;
// Largest DATA packet over UDP.
inline constexpr uint32_t kUdpDataPacket = 1024;

struct Packet {
    uint16_t command = 0;
    uint16_t session = 0;
    uint16_t reply = 0;
    Bytes data;
};

// Ones' complement of the 16-bit little-endian word sum, carries folded.
uint16_t Checksum(const uint8_t* bytes, size_t size);

// Header + data, checksum filled in (what a UDP datagram holds).
Bytes Encode(const Packet& packet);
// The TCP form: magic, u32 length, then Encode().
Bytes EncodeTcp(const Packet& packet);
// A header + data; nullopt when too short or the checksum is wrong.
std::optional<Packet> Decode(const uint8_t* bytes, size_t size);

// Reassembles TCP packets from a byte stream that may split or join them.
class TcpReassembler {
public:
    void feed(const uint8_t* bytes, size_t size);
    // The next whole packet; nullopt when more bytes are needed. Sets broken()
    // on a stream that is not this protocol.
    std::optional<Packet> next();
    bool broken() const { return broken_; }

private:
    Bytes buffer_;
    size_t start_ = 0;
    bool broken_ = false;
};

// The 4 bytes an AUTH packet carries for `key` on `session`.
Bytes CommKey(uint32_t key, uint16_t session, uint8_t tick = 50);

// Seconds since 2000-01-01 in the terminal's packed form (every month 31 days).
struct PunchTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const PunchTime&, const PunchTime&) = default;
    friend auto operator<=>(const PunchTime&, const PunchTime&) = default;
};
uint32_t PackTime(const PunchTime& time);
PunchTime UnpackTime(uint32_t packed);
// "yyyy-MM-dd HH:mm:ss", which sorts as time does.
std::string TimeText(const PunchTime& time);
std::optional<PunchTime> ParseTimeText(std::string_view text);

struct AttendanceRecord {
    std::string userId; // the enrolment number as text
    PunchTime time;
    uint8_t status = 0;
    uint8_t verify = 0;
};

// The record size of a dataset of `records` logs: its byte length (the u32
// at its start) divided by the count; 0 when it is none of 8, 16, 40.
size_t RecordSize(uint32_t datasetLength, uint32_t records);
// One record of that size.
AttendanceRecord ParseRecord(const uint8_t* bytes, size_t size);
// The 40-byte layout, as terminals of this family write it today.
Bytes Record40(uint16_t userNumber, const AttendanceRecord& record);

struct UserRecord {
    uint16_t userNumber = 0;
    std::string userId;
    std::string name; // UTF-8, cut to fit at a character boundary
};
// 72 bytes (TCP terminals) or 28 (older UDP terminals).
Bytes EncodeUser(const UserRecord& user, bool tcpLayout);
std::optional<UserRecord> DecodeUser(const Bytes& data);

// Little-endian helpers.
void PutU16(Bytes& out, uint16_t v);
void PutU32(Bytes& out, uint32_t v);
uint16_t GetU16(const uint8_t* p);
uint32_t GetU32(const uint8_t* p);

} // namespace qelvan::terminals::proto
