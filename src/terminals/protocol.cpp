/*
 * Builds and parses the terminal protocol's byte forms: little-endian integers, the checksum, UDP
 * packets and their TCP framing, the comm key, packed times, and the record and user layouts.
 * Encode fills in the header's checksum after the data is placed, and Decode checks it the same
 * way with bytes 2 and 3 zeroed. EncodeTcp and TcpReassembler add and remove the magic-and-length
 * prefix around that form. PackTime and UnpackTime are inverses over a calendar of 31-day months,
 * while the record and user functions read and write fixed offsets with NUL-padded text fields.
 */
#include "terminals/protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qelvan::terminals::proto {

// Low byte first, as every multi-byte field in the protocol.
void PutU16(Bytes& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

uint16_t GetU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
        | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Adds the data as little-endian 16-bit words, with a trailing odd byte counting as a word of its
// own, then folds carries back in and inverts. Example: bytes 01 02 03 give 0x0201 + 0x03 =
// 0x0204, returned as 0xFDFB.
uint16_t Checksum(const uint8_t* bytes, size_t size)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < size; i += 2)
        sum += GetU16(bytes + i);
    if (i < size)
        sum += bytes[i];
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

Bytes Encode(const Packet& packet)
{
    Bytes out;
    out.reserve(kHeaderSize + packet.data.size());
    PutU16(out, packet.command);
    // Placeholder for the checksum, so the sum is taken over a zero field and can be filled in
    // afterwards at bytes 2 and 3.
    PutU16(out, 0);
    PutU16(out, packet.session);
    PutU16(out, packet.reply);
    out.insert(out.end(), packet.data.begin(), packet.data.end());
    const uint16_t sum = Checksum(out.data(), out.size());
    out[2] = static_cast<uint8_t>(sum & 0xFF);
    out[3] = static_cast<uint8_t>(sum >> 8);
    return out;
}

Bytes EncodeTcp(const Packet& packet)
{
    const Bytes body = Encode(packet);
    Bytes out(kTcpMagic, kTcpMagic + 4);
    PutU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::optional<Packet> Decode(const uint8_t* bytes, size_t size)
{
    if (size < kHeaderSize)
        return std::nullopt;
    // Works on a copy so the checksum field can be zeroed the way Encode summed it, leaving the
    // caller's bytes untouched.
    Bytes copy(bytes, bytes + size);
    const uint16_t sum = GetU16(copy.data() + 2);
    copy[2] = copy[3] = 0;
    if (Checksum(copy.data(), copy.size()) != sum)
        return std::nullopt;
    Packet p;
    p.command = GetU16(bytes);
    p.session = GetU16(bytes + 4);
    p.reply = GetU16(bytes + 6);
    p.data.assign(bytes + kHeaderSize, bytes + size);
    return p;
}

void TcpReassembler::feed(const uint8_t* bytes, size_t size)
{
    // Once every byte has been handed out the buffer is emptied, so an idle stream does not keep
    // growing.
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + size);
}

std::optional<Packet> TcpReassembler::next()
{
    // A packet is never larger than a chunk and its header; anything longer
    // is a stream of something else.
    constexpr uint32_t kLargest = 1u << 20;
    while (!broken_) {
        const size_t left = buffer_.size() - start_;
        // Both the magic and the length must be present before the frame can be judged.
        if (left < kTcpPrefixSize)
            return std::nullopt;
        const uint8_t* p = buffer_.data() + start_;
        // broken_ stays set, so every later call returns nullopt, since the stream position can no
        // longer be relied on.
        if (std::memcmp(p, kTcpMagic, 4) != 0) {
            broken_ = true;
            return std::nullopt;
        }
        const uint32_t length = GetU32(p + 4);
        if (length < kHeaderSize || length > kLargest) {
            broken_ = true;
            return std::nullopt;
        }
        // The length is known but the body has not all arrived; nothing is consumed, so the next
        // call starts at this frame again.
        if (left < kTcpPrefixSize + length)
            return std::nullopt;
        std::optional<Packet> packet = Decode(p + kTcpPrefixSize, length);
        start_ += kTcpPrefixSize + length;
        // Drops the consumed front only when more than 64 KiB and over half the buffer have been
        // used, so erasing is rare and each byte is moved few times.
        if (start_ > (1u << 16) && start_ * 2 > buffer_.size()) {
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
            start_ = 0;
        }
        if (packet)
            return packet;
        // A packet with a wrong checksum is dropped as UDP would drop it.
    }
    return std::nullopt;
}

// Reverses the key's 32 bits and adds the session, then XORs the four little-endian bytes with
// fixed letters. It swaps the two halves and XORs each byte with tick, except that the third byte
// is tick itself.
Bytes CommKey(uint32_t key, uint16_t session, uint8_t tick)
{
    uint32_t k = 0;
    for (int i = 0; i < 32; ++i)
        k = (k << 1) | ((key >> i) & 1u);
    k += session;
    uint8_t b[4] = {static_cast<uint8_t>(k & 0xFF), static_cast<uint8_t>((k >> 8) & 0xFF),
        static_cast<uint8_t>((k >> 16) & 0xFF), static_cast<uint8_t>(k >> 24)};
    b[0] ^= 'Z';
    b[1] ^= 'K';
    b[2] ^= 'S';
    b[3] ^= 'O';
    const uint8_t s[4] = {b[2], b[3], b[0], b[1]};
    return Bytes{static_cast<uint8_t>(s[0] ^ tick), static_cast<uint8_t>(s[1] ^ tick), tick,
        static_cast<uint8_t>(s[3] ^ tick)};
}

uint32_t PackTime(const PunchTime& t)
{
    // Days since 2000 times 86,400 passes INT_MAX from 2025 on: count in 64 bits.
    const int64_t days = static_cast<int64_t>(t.year % 100) * 12 * 31 + (t.month - 1) * 31 + t.day - 1;
    return static_cast<uint32_t>(days * 86400 + (t.hour * 60 + t.minute) * 60 + t.second);
}

// Peels off seconds, minutes, hours, days of 31 and months of 12 in turn, and adds 2000 to what
// remains. Example: 86,400 becomes year 2000, month 1, day 2 at midnight.
PunchTime UnpackTime(uint32_t t)
{
    PunchTime r;
    r.second = static_cast<int>(t % 60);
    t /= 60;
    r.minute = static_cast<int>(t % 60);
    t /= 60;
    r.hour = static_cast<int>(t % 24);
    t /= 24;
    r.day = static_cast<int>(t % 31) + 1;
    t /= 31;
    r.month = static_cast<int>(t % 12) + 1;
    t /= 12;
    r.year = static_cast<int>(t) + 2000;
    return r;
}

std::string TimeText(const PunchTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
        t.minute, t.second);
    return text;
}

std::optional<PunchTime> ParseTimeText(std::string_view text)
{
    // Only the exact 19 characters TimeText writes are accepted, so longer or shorter text is
    // refused before sscanf runs.
    if (text.size() != 19)
        return std::nullopt;
    PunchTime t;
    const std::string s(text);
    if (std::sscanf(
            s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second)
        != 6)
        return std::nullopt;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59
        || t.second > 59)
        return std::nullopt;
    return t;
}

size_t RecordSize(uint32_t datasetLength, uint32_t records)
{
    // Zero records would divide by zero, and a remainder means the length is not whole records.
    // Example: 800 bytes over 20 records gives 40; 800 over 30 gives 0.
    if (records == 0 || datasetLength % records != 0)
        return 0;
    const size_t size = datasetLength / records;
    return size == 8 || size == 16 || size == 40 ? size : 0;
}

namespace {

// Stops at the first NUL or at the field's end, so a full field without a terminator is kept
// whole.
std::string FixedText(const uint8_t* p, size_t size)
{
    size_t n = 0;
    while (n < size && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Copies UTF-8 text into a NUL-padded field without splitting a character.
void PutText(Bytes& out, size_t at, size_t size, const std::string& text)
{
    size_t n = std::min(text.size(), size);
    // Backs off while the byte at the cut is a UTF-8 continuation byte. Example: 'a' followed by
    // four two-byte letters is 9 bytes; cut to 8, the cut lands inside the fourth letter, so 7
    // bytes are copied. Bytes past n stay zero from the caller's fill.
    while (n > 0 && n < text.size() && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(out.data() + at, text.data(), n);
}

} // namespace

// Each size has its own offsets for id, time, status and verify; any other size returns the
// default record.
AttendanceRecord ParseRecord(const uint8_t* p, size_t size)
{
    AttendanceRecord r;
    if (size == 8) {
        r.userId = std::to_string(GetU16(p));
        r.verify = p[2];
        r.time = UnpackTime(GetU32(p + 3));
        r.status = p[7];
    } else if (size == 16) {
        r.userId = std::to_string(GetU32(p));
        r.time = UnpackTime(GetU32(p + 4));
        r.status = p[8];
        r.verify = p[9];
    } else if (size == 40) {
        // The 40-byte form holds the id as text, while the 8- and 16-byte forms hold a number
        // written out in decimal.
        r.userId = FixedText(p + 2, 24);
        r.verify = p[26];
        r.time = UnpackTime(GetU32(p + 27));
        r.status = p[31];
    }
    return r;
}

Bytes Record40(uint16_t userNumber, const AttendanceRecord& record)
{
    // Uses the same offsets ParseRecord reads for size 40; bytes 32 to 39 stay zero.
    Bytes out(40, 0);
    out[0] = static_cast<uint8_t>(userNumber & 0xFF);
    out[1] = static_cast<uint8_t>(userNumber >> 8);
    PutText(out, 2, 24, record.userId);
    out[26] = record.verify;
    const uint32_t t = PackTime(record.time);
    for (int i = 0; i < 4; ++i)
        out[27 + i] = static_cast<uint8_t>((t >> (8 * i)) & 0xFF);
    out[31] = record.status;
    return out;
}

Bytes EncodeUser(const UserRecord& user, bool tcpLayout)
{
    if (tcpLayout) {
        Bytes out(72, 0);
        out[0] = static_cast<uint8_t>(user.userNumber & 0xFF);
        out[1] = static_cast<uint8_t>(user.userNumber >> 8);
        PutText(out, 11, 24, user.name);
        PutText(out, 48, 24, user.userId);
        return out;
    }
    // u16 number, u8 privilege, char[5] password, char[8] name, u32 card,
    // pad, u8 group, u16 time zones, u32 user id.
    Bytes out(28, 0);
    out[0] = static_cast<uint8_t>(user.userNumber & 0xFF);
    out[1] = static_cast<uint8_t>(user.userNumber >> 8);
    PutText(out, 8, 8, user.name);
    // strtoul reads the leading decimal digits and gives 0 when there are none. DecodeUser writes
    // the number back in decimal, so "0123" comes back as "123".
    const uint32_t id = static_cast<uint32_t>(std::strtoul(user.userId.c_str(), nullptr, 10));
    for (int i = 0; i < 4; ++i)
        out[24 + i] = static_cast<uint8_t>((id >> (8 * i)) & 0xFF);
    return out;
}

std::optional<UserRecord> DecodeUser(const Bytes& data)
{
    UserRecord u;
    // The layout is told apart only by size; data of any other length is not a user.
    if (data.size() == 72) {
        u.userNumber = GetU16(data.data());
        u.name = FixedText(data.data() + 11, 24);
        u.userId = FixedText(data.data() + 48, 24);
        return u;
    }
    if (data.size() == 28) {
        u.userNumber = GetU16(data.data());
        u.name = FixedText(data.data() + 8, 8);
        u.userId = std::to_string(GetU32(data.data() + 24));
        return u;
    }
    return std::nullopt;
}

} // namespace qelvan::terminals::proto
