/*
 * Checks the terminal wire protocol one piece at a time, with no socket. It covers the comm key
 * derived from a key and a session, packed punch times and their text form, and packet encoding
 * with a corrupted or short packet refused. It also covers a TCP stream rebuilt from reads of any
 * size, the 8-, 16- and 40-byte attendance record layouts, and the TCP and UDP user records. Each
 * test builds its bytes with one side of an encoder and reads them with the other, so the two must
 * agree.
 */
#include "terminals/protocol.h"

#include <gtest/gtest.h>

namespace qelvan::terminals::proto {
namespace {

TEST(TerminalProtocol, CommKeyOfTheKnownExample)
{
    // The exact bytes pin the derivation for this key and session.
    EXPECT_EQ(CommKey(0, 0), (Bytes{0x61, 0x7D, 0x32, 0x79}));
    // Another key or session gives other bytes; the tick stays in byte 2.
    EXPECT_NE(CommKey(1234, 0x1000), CommKey(1235, 0x1000));
    EXPECT_EQ(CommKey(1234, 0x1000)[2], 50);
}

TEST(TerminalProtocol, PackedTime)
{
    EXPECT_EQ(UnpackTime(0x2368B36B), (PunchTime{2018, 6, 25, 17, 50, 35}));
    // The dates include a leap day and both ends of the years 2000 to 2099; each must come back
    // unchanged after packing and unpacking.
    for (const PunchTime& t : {PunchTime{2000, 1, 1, 0, 0, 0}, PunchTime{2023, 12, 31, 23, 59, 59},
             PunchTime{2024, 2, 29, 8, 4, 11}, PunchTime{2099, 7, 15, 12, 0, 1}})
        EXPECT_EQ(UnpackTime(PackTime(t)), t) << TimeText(t);
    EXPECT_EQ(ParseTimeText("2023-05-07 08:04:11"), (PunchTime{2023, 5, 7, 8, 4, 11}));
    // Month 13 and a time without seconds must both yield no value rather than a wrong time.
    EXPECT_FALSE(ParseTimeText("2023-13-07 08:04:11"));
    EXPECT_FALSE(ParseTimeText("2023-05-07 08:04"));
}

TEST(TerminalProtocol, PacketsSurviveEncodingAndBadOnesAreRefused)
{
    const Packet p{CMD_USER_WRQ, 0x1234, 7, Bytes{1, 2, 3}}; // odd length: the last byte is padded
    const Bytes udp = Encode(p);
    const std::optional<Packet> back = Decode(udp.data(), udp.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->command, p.command);
    EXPECT_EQ(back->session, p.session);
    EXPECT_EQ(back->reply, p.reply);
    EXPECT_EQ(back->data, p.data);
    Bytes corrupted = udp;
    // Flipping one bit in byte 9 of the encoded packet must make Decode refuse it.
    corrupted[9] ^= 0x40;
    EXPECT_FALSE(Decode(corrupted.data(), corrupted.size()));
    // Only seven bytes of a valid packet are too few to decode.
    EXPECT_FALSE(Decode(udp.data(), 7));
}

TEST(TerminalProtocol, TcpStreamIsReassembledWhateverTheReads)
{
    Bytes stream;
    for (uint16_t i = 0; i < 5; ++i) {
        // Packet i carries i * 300 data bytes, all equal to i, and reply i, so each packet proves
        // its own length and position.
        const Bytes one = EncodeTcp(Packet{CMD_DATA, 1, i, Bytes(i * 300u, static_cast<uint8_t>(i))});
        stream.insert(stream.end(), one.begin(), one.end());
    }
    // Feeding one byte at a time, seven, a thousand or the whole stream at once must give the same
    // five packets in order.
    for (size_t piece : {size_t{1}, size_t{7}, size_t{1000}, stream.size()}) {
        TcpReassembler r;
        std::vector<uint16_t> replies;
        for (size_t at = 0; at < stream.size(); at += piece) {
            r.feed(stream.data() + at, std::min(piece, stream.size() - at));
            while (std::optional<Packet> p = r.next()) {
                EXPECT_EQ(p->data.size(), p->reply * 300u);
                replies.push_back(p->reply);
            }
        }
        EXPECT_EQ(replies, (std::vector<uint16_t>{0, 1, 2, 3, 4})) << piece;
        EXPECT_FALSE(r.broken());
    }
    TcpReassembler garbage;
    // Bytes that do not begin a packet give no packet and mark the reassembler broken, so the
    // caller can stop reading.
    const Bytes http{'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'};
    garbage.feed(http.data(), http.size());
    EXPECT_FALSE(garbage.next());
    EXPECT_TRUE(garbage.broken());
}

TEST(TerminalProtocol, RecordLayouts)
{
    const PunchTime t{2023, 5, 7, 8, 4, 11};
    const uint32_t packed = PackTime(t);
    Bytes r8(8, 0);
    // The user id is the two bytes at 0 and 1, low byte first: 0x3039 is 12345. Byte 2 is 1, and
    // the packed time takes bytes 3 to 6, low byte first.
    r8[0] = 0x39; // 12345
    r8[1] = 0x30;
    r8[2] = 1;
    for (int i = 0; i < 4; ++i)
        r8[3 + i] = static_cast<uint8_t>(packed >> (8 * i));
    Bytes r16(16, 0);
    // In the 16-byte layout, the user id is a 4-byte number at 0 and the time takes bytes 4 to 7,
    // both low byte first.
    for (int i = 0; i < 4; ++i) {
        r16[i] = static_cast<uint8_t>(123456u >> (8 * i));
        r16[4 + i] = static_cast<uint8_t>(packed >> (8 * i));
    }
    const Bytes r40 = Record40(9, AttendanceRecord{"77001", t, 0, 15});
    struct Case {
        const Bytes& bytes;
        std::string user;
    };
    for (const Case& c : {Case{r8, "12345"}, Case{r16, "123456"}, Case{r40, "77001"}}) {
        const AttendanceRecord r = ParseRecord(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(r.userId, c.user);
        EXPECT_EQ(r.time, t);
    }
    // RecordSize divides the data size by the record count and accepts only 40, 16 or 8. 120 / 10
    // = 12 gives 0, and a count of 0 gives 0.
    EXPECT_EQ(RecordSize(400, 10), 40u);
    EXPECT_EQ(RecordSize(160, 10), 16u);
    EXPECT_EQ(RecordSize(80, 10), 8u);
    EXPECT_EQ(RecordSize(120, 10), 0u);
    EXPECT_EQ(RecordSize(100, 0), 0u);
}

TEST(TerminalProtocol, UserRecordsOfBothLayouts)
{
    // A Persian name longer than the field is cut at a character boundary.
    const UserRecord u{12, "1234", "محمدي علي رضا محمدزاده"};
    const std::optional<UserRecord> tcp = DecodeUser(EncodeUser(u, true));
    ASSERT_TRUE(tcp);
    EXPECT_EQ(tcp->userId, "1234");
    EXPECT_EQ(tcp->userNumber, 12);
    EXPECT_EQ(tcp->name, "محمدي علي رضا");
    const std::optional<UserRecord> udp = DecodeUser(EncodeUser(u, false));
    ASSERT_TRUE(udp);
    EXPECT_EQ(udp->userId, "1234");
    // The UDP name field is eight bytes and these letters take two bytes each in UTF-8, so four
    // letters fit.
    EXPECT_EQ(udp->name, "محمد"); // 8 bytes, not half a letter
    // The TCP user record is 72 bytes and the UDP one is 28.
    EXPECT_EQ(EncodeUser(u, true).size(), 72u);
    EXPECT_EQ(EncodeUser(u, false).size(), 28u);
}

} // namespace
} // namespace qelvan::terminals::proto
