/*
 * Talks to terminals over the network with the packet protocol in proto, over TCP or, when TCP is
 * refused, over UDP. open connects and runs handshake. Every later call goes through request,
 * which numbers the packet, sends it and waits in receive for the answer with the same reply id,
 * resending up to options.attempts times. startRead asks how many records exist, prepares the
 * attendance buffer, pulls it in chunks through readChunk under an overall deadline, and parses
 * whole records into the buffered punch list. cut_ blocks every further request until the next
 * open, and lastError_ carries the reason a request returned nothing.
 */
#include "terminals/native_driver.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>

namespace qelvan::terminals {

using namespace proto;

// Sixty seconds plus one second per 32 KiB, capped at fifteen minutes: 1 MiB gives 60 000 + 32 000
// = 92 000 ms, and the cap is reached from about 26.25 MiB.
std::chrono::milliseconds ReadTimeFor(uint64_t bytes)
{
    using std::chrono::milliseconds;
    return std::min(
        milliseconds(60'000) + milliseconds(bytes * 1000 / (32 * 1024)), milliseconds(15 * 60'000));
}

NativeDriver::NativeDriver() = default;

NativeDriver::~NativeDriver()
{
    close();
}

DriverStatus NativeDriver::connectSocket(const TerminalAddress& address, bool udp)
{
    const int timeout = static_cast<int>(options_.replyTimeout.count());
    // The reassembler and the cut flag are reset for each new socket, so no bytes or failure carry
    // over from an earlier connection.
    udp_ = udp;
    cut_ = false;
    stream_ = TcpReassembler();
    if (udp) {
        auto socket = std::make_unique<QUdpSocket>();
        // A large receive buffer lets a burst of chunk datagrams wait in the socket while receive
        // is not reading.
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
        socket->connectToHost(address.ip, static_cast<quint16>(address.port));
        if (!socket->waitForConnected(timeout))
            return DriverStatus::failure(kNoReply);
        socket_ = std::move(socket);
        return DriverStatus::success();
    }
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(address.ip, static_cast<quint16>(address.port));
    if (!socket->waitForConnected(timeout)) {
        // "refused" is a marker that open checks before retrying over UDP; it is not a message for
        // the user.
        if (socket->error() == QAbstractSocket::ConnectionRefusedError)
            return DriverStatus::failure("refused");
        return DriverStatus::failure(kNoReply);
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket_ = std::move(socket);
    return DriverStatus::success();
}

DriverStatus NativeDriver::open(const TerminalAddress& address)
{
    close();
    // Only network terminals are reached here; serial ones fail with kSerialNeedsPlugin.
    if (!address.network)
        return DriverStatus::failure(kSerialNeedsPlugin);
    DriverStatus status = connectSocket(address, false);
    if (!status.ok && status.reason == "refused")
        status = connectSocket(address, true);
    if (!status.ok) {
        socket_.reset();
        return status;
    }
    status = handshake(address.password);
    if (!status.ok)
        socket_.reset();
    return status;
}

DriverStatus NativeDriver::handshake(uint32_t key)
{
    reply_ = 0;
    session_ = 0;
    // The first request goes out with reply id 0.
    reply_ = 0xFFFF;
    const std::optional<Packet> answer = request(CMD_CONNECT);
    if (!answer)
        return DriverStatus::failure(lastError_);
    // The session id from the connect reply goes into every later packet and into the comm key.
    session_ = answer->session;
    if (answer->command == CMD_ACK_OK)
        return DriverStatus::success();
    if (answer->command != CMD_ACK_UNAUTH)
        return DriverStatus::failure(kNoReply);
    // Reached only when the connect reply was ACK_UNAUTH; the key is combined with the session by
    // CommKey.
    const std::optional<Packet> auth = request(CMD_AUTH, CommKey(key, session_));
    if (!auth)
        return DriverStatus::failure(lastError_);
    if (auth->command != CMD_ACK_OK)
        return DriverStatus::failure(kWrongCommKey);
    return DriverStatus::success();
}

void NativeDriver::send(const Packet& packet)
{
    // UDP sends the bare encoding, and TCP sends the framed one that TcpReassembler takes apart on
    // the way back.
    const Bytes bytes = udp_ ? Encode(packet) : EncodeTcp(packet);
    socket_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    if (!udp_)
        socket_->flush();
}

std::optional<Packet> NativeDriver::receive()
{
    QElapsedTimer clock;
    clock.start();
    const qint64 timeout = options_.replyTimeout.count();
    for (;;) {
        if (!udp_) {
            // Packets with another reply id answer earlier sends or were never asked for, and they
            // are dropped.
            while (std::optional<Packet> p = stream_.next())
                if (p->reply == reply_)
                    return p;
            if (stream_.broken()) {
                cut_ = true;
                lastError_ = kConnectionCut;
                return std::nullopt;
            }
        } else {
            auto* udp = static_cast<QUdpSocket*>(socket_.get());
            while (udp->hasPendingDatagrams()) {
                // A negative pending size gives an empty buffer rather than a negative length.
                QByteArray datagram(static_cast<int>(std::max<qint64>(udp->pendingDatagramSize(), 0)), '\0');
                udp->readDatagram(datagram.data(), datagram.size());
                std::optional<Packet> p
                    = Decode(reinterpret_cast<const uint8_t*>(datagram.constData()), datagram.size());
                if (p && p->reply == reply_)
                    return p;
            }
        }
        if (stopRequested()) {
            lastError_ = "دريافت متوقف شد";
            return std::nullopt;
        }
        if (deadline_.hasExpired()) {
            lastError_ = kReadTooLong;
            return std::nullopt;
        }
        // Each packet restarts the reply's wait, never the read's.
        const qint64 left = std::min(
            timeout - clock.elapsed(), deadline_.remainingTime() < 0 ? timeout : deadline_.remainingTime());
        if (left <= 0) {
            lastError_ = kNoReply;
            return std::nullopt;
        }
        if (!udp_ && socket_->state() != QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0) {
            cut_ = true;
            lastError_ = kConnectionCut;
            return std::nullopt;
        }
        // Waiting at most 200 ms at a time lets the stop flag and the deadline be checked between
        // waits.
        if (socket_->waitForReadyRead(static_cast<int>(std::min<qint64>(left, 200)))) {
            if (!udp_) {
                const QByteArray bytes = socket_->readAll();
                stream_.feed(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
            }
        } else if (!udp_ && socket_->state() != QAbstractSocket::ConnectedState) {
            const QByteArray bytes = socket_->readAll();
            stream_.feed(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
            if (bytes.isEmpty()) {
                cut_ = true;
                lastError_ = kConnectionCut;
                return std::nullopt;
            }
        }
    }
}

std::optional<Packet> NativeDriver::request(uint16_t command, const Bytes& data)
{
    if (!socket_ || cut_) {
        lastError_ = kConnectionCut;
        return std::nullopt;
    }
    // There is one reply id per request, and resends carry the same id, so an answer to an earlier
    // send still matches.
    reply_ = static_cast<uint16_t>(reply_ + 1);
    const Packet packet{command, session_, reply_, data};
    for (int attempt = 0; attempt < std::max(options_.attempts, 1); ++attempt) {
        send(packet);
        if (std::optional<Packet> answer = receive())
            return answer;
        if (cut_ || givenUp())
            return std::nullopt;
    }
    return std::nullopt;
}

DriverStatus NativeDriver::simple(uint16_t command, const Bytes& data, const QString& failure)
{
    const std::optional<Packet> answer = request(command, data);
    if (!answer)
        return DriverStatus::failure(lastError_);
    // Any answer other than ACK_OK, including ACK_UNAUTH, becomes the caller's failure text.
    if (answer->command != CMD_ACK_OK)
        return DriverStatus::failure(failure);
    return DriverStatus::success();
}

DriverStatus NativeDriver::setEnabled(bool enabled)
{
    return simple(enabled ? CMD_ENABLEDEVICE : CMD_DISABLEDEVICE, {},
        enabled ? "دستگاه فعال نشد" : "دستگاه غير فعال نشد");
}

DriverStatus NativeDriver::readChunk(uint32_t start, uint32_t size, Bytes& out)
{
    for (int attempt = 0; attempt < std::max(options_.attempts, 1); ++attempt) {
        Bytes request;
        // The request body is the chunk's start offset and then its length, four bytes each.
        PutU32(request, start);
        PutU32(request, size);
        std::optional<Packet> answer = this->request(CMD_READ_BUFFER, request);
        if (!answer) {
            if (cut_ || givenUp())
                return DriverStatus::failure(lastError_);
            continue;
        }
        if (answer->command == CMD_DATA) {
            // A single data answer larger than the chunk asked for is refused rather than
            // appended.
            if (answer->data.size() > size)
                return DriverStatus::failure(kTooMuchData);
            out.insert(out.end(), answer->data.begin(), answer->data.end());
            return DriverStatus::success();
        }
        // CMD_PREPARE_DATA announces that the chunk follows as a series of data packets ending
        // with ACK_OK.
        if (answer->command != CMD_PREPARE_DATA)
            return DriverStatus::failure("دستگاه داده ترددها را نفرستاد");
        const size_t before = out.size();
        bool whole = false;
        while (std::optional<Packet> p = receive()) {
            if (p->command == CMD_DATA) {
                if (out.size() - before + p->data.size() > size) {
                    out.resize(before);
                    return DriverStatus::failure(kTooMuchData);
                }
                out.insert(out.end(), p->data.begin(), p->data.end());
            } else if (p->command == CMD_ACK_OK) {
                // The chunk is whole only if at least the requested bytes arrived before ACK_OK:
                // asking for 1000 and getting 400 and 400 leaves it short, and the chunk is asked
                // for again.
                whole = out.size() - before >= size;
                break;
            }
        }
        if (whole)
            return DriverStatus::success();
        if (cut_ || givenUp())
            return DriverStatus::failure(lastError_);
        out.resize(before); // a packet was lost: ask for the chunk again
    }
    // With every attempt used, the result is the last recorded error, or kNoReply when there is
    // none.
    return DriverStatus::failure(lastError_.isEmpty() ? QString(kNoReply) : lastError_);
}

DriverStatus NativeDriver::startRead(bool all, const std::string& since)
{
    // Cleared first, so a failure leaves only the punches parsed below.
    resetPunches();
    std::optional<Packet> sizes = request(CMD_GET_FREE_SIZES);
    if (!sizes)
        return DriverStatus::failure(lastError_);
    if (sizes->data.size() < 36)
        return DriverStatus::failure("دستگاه تعداد ترددها را نفرستاد");
    // The record count sits in the reply's ninth 32-bit field, bytes 32 to 35.
    const uint32_t records = GetU32(sizes->data.data() + 32);
    if (records == 0)
        return DriverStatus::success();

    // The prepare request is a leading byte 1, the attendance read command as 16 bits, and two
    // zero 32-bit fields.
    Bytes prepare{1};
    PutU16(prepare, CMD_ATTLOG_RRQ);
    PutU32(prepare, 0);
    PutU32(prepare, 0);
    std::optional<Packet> answer = request(CMD_PREPARE_BUFFER, prepare);
    if (!answer)
        return DriverStatus::failure(lastError_);

    Bytes dataset;
    DriverStatus status;
    // A small dataset may come back whole in the prepare reply; otherwise ACK_OK carries the
    // dataset's size starting at byte 1.
    if (answer->command == CMD_DATA) {
        dataset = answer->data;
    } else if (answer->command == CMD_ACK_OK && answer->data.size() >= 5) {
        const uint32_t total = GetU32(answer->data.data() + 1);
        // The count the terminal gave bounds the bytes it may send.
        const uint64_t expected = 4 + uint64_t{records} * kLargestRecord;
        if (total > expected || total > kLargestDataset)
            return DriverStatus::failure(QString(kDatasetTooLarge).arg(total));
        // The deadline covers the whole chunked read; when the options set no readTime, it grows
        // with the announced size through ReadTimeFor.
        deadline_ = QDeadlineTimer(options_.readTime.value_or(ReadTimeFor(total)));
        const uint32_t chunk = udp_ ? kUdpChunk : kTcpChunk;
        dataset.reserve(std::min<uint32_t>(total, 1u << 20)); // the rest as it arrives
        // Example: with chunk size c and a total of 2.5c, three reads are made at 0, c and 2c, and
        // the last asks for 0.5c. The loop stops at the first failed chunk.
        for (uint32_t start = 0; start < total && status.ok; start += chunk) {
            status = readChunk(start, std::min(chunk, total - start), dataset);
            if (options_.progress)
                options_.progress(static_cast<int64_t>(dataset.size()), total);
        }
        // Reset so that the later free-data and exit requests are bounded only by their reply
        // timeouts.
        deadline_ = QDeadlineTimer(QDeadlineTimer::Forever);
    } else {
        return DriverStatus::failure("دستگاه ترددها را آماده نکرد");
    }

    // What arrived is kept even when the read broke off: whole records only.
    if (dataset.size() >= 4) {
        // The dataset opens with its own length; RecordSize picks the record size from that length
        // and the announced count, and gives 0 for a layout it does not know.
        const uint32_t length = GetU32(dataset.data());
        const size_t size = RecordSize(length, records);
        if (size == 0)
            return DriverStatus::failure("قالب ترددهاي دستگاه شناخته نيست");
        // Only bytes that actually arrived, up to the stated length, are parsed, and the loop
        // stops before a partial record.
        const size_t available = std::min<size_t>(dataset.size() - 4, length);
        const std::optional<PunchTime> after = since.empty() || all ? std::nullopt : ParseTimeText(since);
        for (size_t at = 0; at + size <= available; at += size) {
            const AttendanceRecord r = ParseRecord(dataset.data() + 4 + at, size);
            // Only records strictly after the since time are kept, so a record at exactly that
            // time, read last time, is skipped.
            if (after && !(r.time > *after))
                continue;
            punches_.push_back(
                {r.userId, r.time.year, r.time.month, r.time.day, r.time.hour, r.time.minute, r.time.second});
        }
    }
    if (!status.ok)
        return status;
    // The terminal's buffer is freed only after a full read, and the result of that request does
    // not affect success.
    simple(CMD_FREE_DATA, {}, {});
    return DriverStatus::success();
}

DriverStatus NativeDriver::sendName(int code, const QString& name)
{
    UserRecord user;
    // Only the low 16 bits go into the user number, while the id keeps the full code: 70000 gives
    // number 4464 and id "70000".
    user.userNumber = static_cast<uint16_t>(code & 0xFFFF);
    user.userId = std::to_string(code);
    user.name = name.toStdString();
    // The layout of the encoding depends on the transport; the flag is true over TCP.
    DriverStatus status = simple(CMD_USER_WRQ, EncodeUser(user, !udp_), "نام به دستگاه فرستاده نشد");
    if (status.ok)
        status = simple(CMD_REFRESHDATA, {}, "نام به دستگاه فرستاده نشد");
    return status;
}

void NativeDriver::close()
{
    if (!socket_)
        return;
    // After a cut, request would fail at once, so the goodbye is skipped.
    if (!cut_) {
        // A goodbye that gets no answer is not worth the full wait.
        const DriverOptions kept = options_;
        options_.attempts = 1;
        options_.replyTimeout = std::min(options_.replyTimeout, std::chrono::milliseconds(500));
        request(CMD_EXIT);
        // The caller's options are restored whatever the goodbye returned.
        options_ = kept;
    }
    socket_->close();
    socket_.reset();
}

} // namespace qelvan::terminals
