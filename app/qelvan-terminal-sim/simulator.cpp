/*
 * Emulates an attendance terminal on loopback over TCP or UDP. `listen` opens the socket; TCP
 * bytes are reassembled per socket, and UDP datagrams get one session per sender address and port.
 * Both paths decode packets and pass them to `handle`, which answers through `reply`. A session
 * must CONNECT, and then AUTH when a comm key is set, before other commands are served. The record
 * list is shared by all sessions: PREPARE_BUFFER snapshots it into `prepared_`, and READ_BUFFER
 * serves that snapshot in slices, shaped by the fault options. `SyntheticPunches` and
 * `ReadPunchFile` build the records the constructor takes.
 */
#include "simulator.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

namespace qelvan::terminals {

using namespace proto;

TerminalSimulator::TerminalSimulator(
    SimOptions options, std::vector<AttendanceRecord> records, QTextStream& out)
    : options_(options)
    , records_(std::move(records))
    , out_(out)
{
}

bool TerminalSimulator::listen(QString& error)
{
    if (options_.udp) {
        udp_ = new QUdpSocket(this);
        if (!udp_->bind(QHostAddress::LocalHost, options_.port)) {
            error = udp_->errorString();
            return false;
        }
        // A 4 MB send buffer holds the bursts of datagrams that a read or a flood writes without
        // waiting.
        udp_->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4 * 1024 * 1024);
        port_ = udp_->localPort();
        connect(udp_, &QUdpSocket::readyRead, this, [this] { onDatagrams(); });
        return true;
    }
    server_ = new QTcpServer(this);
    if (!server_->listen(QHostAddress::LocalHost, options_.port)) {
        error = server_->errorString();
        return false;
    }
    port_ = server_->serverPort();
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one signal may stand for several. Each socket
        // gets a fresh Session keyed by its pointer; the session is erased and the socket deleted
        // on disconnect.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            tcpSessions_[socket] = Session{};
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onTcpData(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                tcpSessions_.erase(socket);
                socket->deleteLater();
            });
        }
    });
    return true;
}

void TerminalSimulator::onTcpData(QTcpSocket* socket)
{
    auto it = tcpSessions_.find(socket);
    // A socket whose session is already gone has its bytes ignored.
    if (it == tcpSessions_.end())
        return;
    Session& session = it->second;
    const QByteArray bytes = socket->readAll();
    // TCP may split or join packets, so bytes are fed to the session's reassembler and only
    // complete packets are taken out by `next`.
    session.stream.feed(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    while (std::optional<Packet> p = session.stream.next()) {
        if (!handle(session, *p, Peer{socket, {}, 0})) {
            // `handle` asked for a cut: the queued replies are flushed first, so the peer still
            // gets everything sent up to the cut.
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
    }
    if (session.stream.broken())
        socket->disconnectFromHost();
}

// UDP has no connection, so a session is found or made per sender IPv4 address and port. Datagrams
// that fail to decode are skipped.
void TerminalSimulator::onDatagrams()
{
    while (udp_->hasPendingDatagrams()) {
        QByteArray datagram(static_cast<int>(udp_->pendingDatagramSize()), '\0');
        QHostAddress from;
        quint16 fromPort = 0;
        udp_->readDatagram(datagram.data(), datagram.size(), &from, &fromPort);
        const std::optional<Packet> p
            = Decode(reinterpret_cast<const uint8_t*>(datagram.constData()), datagram.size());
        if (!p)
            continue;
        Session& session = udpSessions_[{from.toIPv4Address(), fromPort}];
        // Once `handle` has cut a UDP peer, every later datagram from that address and port is
        // ignored, a new CONNECT included.
        if (session.dead)
            continue;
        if (!handle(session, *p, Peer{nullptr, from, fromPort}))
            session.dead = true;
    }
}

void TerminalSimulator::reply(const Peer& peer, const Packet& packet)
{
    // TCP replies go through the TCP framing of `EncodeTcp`; UDP replies are bare `Encode` packets
    // sent back to the sender's address and port.
    if (peer.tcp) {
        const Bytes bytes = EncodeTcp(packet);
        peer.tcp->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    } else {
        const Bytes bytes = Encode(packet);
        udp_->writeDatagram(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()),
            peer.address, peer.port);
    }
}

// Sends one fixed packet of `kUdpDataPacket` bytes (each 0x55) over and over for up to 60,000 ms.
// On TCP it waits up to 100 ms per write and stops once the socket is no longer connected. On UDP
// it pauses 1 ms between datagrams. This blocks the event loop, so other peers wait.
void TerminalSimulator::flood(const Peer& peer, const Session& session, uint16_t replyId)
{
    const Packet packet{CMD_DATA, session.id, replyId, Bytes(kUdpDataPacket, 0x55)};
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60'000) {
        reply(peer, packet);
        if (peer.tcp) {
            peer.tcp->waitForBytesWritten(100);
            if (peer.tcp->state() != QAbstractSocket::ConnectedState)
                return;
        } else {
            QThread::msleep(1);
        }
    }
}

Bytes TerminalSimulator::dataset() const
{
    // Layout: a 32-bit byte count, then one 40-byte record per punch, numbered from 1. For
    // example, 3 records give 4 + 120 = 124 bytes, with 120 in the header.
    Bytes out;
    out.reserve(4 + records_.size() * 40);
    PutU32(out, static_cast<uint32_t>(records_.size() * 40));
    for (size_t i = 0; i < records_.size(); ++i) {
        const Bytes r = Record40(static_cast<uint16_t>(i + 1), records_[i]);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

bool TerminalSimulator::handle(Session& session, const Packet& request, const Peer& peer)
{
    ++requests_;
    // Counts requests across all sessions. With `dropEvery` 3, the 3rd, 6th, 9th and later
    // requests get no reply, but the session keeps going.
    if (options_.dropEvery > 0 && requests_ % options_.dropEvery == 0)
        return true;
    if (options_.delayMs > 0)
        QThread::msleep(static_cast<unsigned long>(options_.delayMs));

    auto answer = [&](uint16_t command, Bytes data = {}) {
        reply(peer, Packet{command, session.id, request.reply, std::move(data)});
    };

    if (request.command == CMD_CONNECT) {
        // CONNECT always starts a new session with the next id. It is authenticated at once only
        // when no comm key is set.
        session = Session{};
        session.id = nextSession_++;
        session.authenticated = options_.commKey == 0;
        answer(session.authenticated ? CMD_ACK_OK : CMD_ACK_UNAUTH);
        return true;
    }
    // Id 0 means not connected; it is the default, and EXIT sets it. Until a new CONNECT, every
    // request from that session is refused.
    if (request.session != session.id || session.id == 0) {
        answer(CMD_ACK_UNAUTH);
        return true;
    }
    if (request.command == CMD_AUTH) {
        // Succeeds only if the data equals the key derived from the comm key and this session's
        // id. A wrong AUTH also drops an earlier success.
        session.authenticated = request.data == CommKey(options_.commKey, session.id);
        answer(session.authenticated ? CMD_ACK_OK : CMD_ACK_UNAUTH);
        return true;
    }
    if (!session.authenticated) {
        answer(CMD_ACK_UNAUTH);
        return true;
    }

    switch (request.command) {
    case CMD_EXIT:
        answer(CMD_ACK_OK);
        session.id = 0;
        return true;
    case CMD_ENABLEDEVICE:
    case CMD_DISABLEDEVICE:
    case CMD_REFRESHDATA:
    case CMD_FREE_DATA:
        answer(CMD_ACK_OK);
        return true;
    case CMD_CLEAR_ATTLOG:
        records_.clear();
        answer(CMD_ACK_OK);
        return true;
    // An 80-byte block with the record count written little-endian at offsets 32 to 35. For
    // example, 300 (0x12C) gives 0x2C, 0x01, 0, 0.
    case CMD_GET_FREE_SIZES: {
        Bytes sizes(80, 0);
        const uint32_t count = static_cast<uint32_t>(records_.size());
        for (int i = 0; i < 4; ++i)
            sizes[32 + i] = static_cast<uint8_t>((count >> (8 * i)) & 0xFF);
        answer(CMD_ACK_OK, sizes);
        return true;
    }
    case CMD_PREPARE_BUFFER: {
        // The snapshot is shared by all sessions. Later READ_BUFFER requests read it, even after
        // CLEAR_ATTLOG or a PREPARE_BUFFER from another peer.
        prepared_ = dataset();
        // A small log comes back whole, as terminals answer it.
        if (prepared_.size() <= 1024 && options_.cutAfter < 0 && options_.announce == 0 && !options_.flood
            && options_.dripMs == 0) {
            answer(CMD_DATA, prepared_);
            return true;
        }
        // The large-log answer is a zero byte followed by the size. The size is the false
        // `announce` value when one is set.
        Bytes data{0};
        PutU32(data, options_.announce > 0 ? options_.announce : static_cast<uint32_t>(prepared_.size()));
        answer(CMD_ACK_OK, data);
        return true;
    }
    case CMD_READ_BUFFER: {
        if (request.data.size() < 8) {
            answer(CMD_ACK_ERROR);
            return true;
        }
        const uint32_t start = GetU32(request.data.data());
        uint32_t size = GetU32(request.data.data() + 4);
        if (start >= prepared_.size()) {
            answer(CMD_ACK_ERROR);
            return true;
        }
        // Clamps the read to the snapshot's end. For example, start 1000 and size 4096 on 1044
        // bytes gives size 44.
        size = std::min<uint32_t>(size, static_cast<uint32_t>(prepared_.size()) - start);
        uint32_t end = start + size;
        bool cut = false;
        if (options_.cutAfter >= 0) {
            // The cut keeps the header plus `cutAfter` records. With 10, `cutAt` is 404, so a read
            // of 0 to 1044 stops at 404. PREPARE_DATA still announces the unclipped size, and the
            // connection is then cut.
            const uint32_t cutAt = 4 + static_cast<uint32_t>(options_.cutAfter) * 40;
            if (end > cutAt) {
                end = std::max(start, cutAt);
                cut = true;
            }
        }
        Bytes prepare;
        PutU32(prepare, size);
        answer(CMD_PREPARE_DATA, prepare);
        if (options_.flood) {
            flood(peer, session, request.reply);
            return false;
        }
        // Drip sends 40-byte packets. Otherwise TCP sends the whole range as one packet and UDP
        // sends chunks of `kUdpDataPacket`.
        const uint32_t packet = options_.dripMs > 0 ? 40 : peer.tcp ? size : kUdpDataPacket;
        for (uint32_t at = start; at < end; at += packet) {
            const uint32_t n = std::min(packet, end - at);
            if (options_.dripMs > 0) {
                QThread::msleep(static_cast<unsigned long>(options_.dripMs));
                // Drip stops early once a TCP peer has disconnected during the pause.
                if (peer.tcp && peer.tcp->state() != QAbstractSocket::ConnectedState)
                    return false;
            }
            answer(CMD_DATA, Bytes(prepared_.begin() + at, prepared_.begin() + at + n));
            if (options_.dripMs > 0 && peer.tcp)
                peer.tcp->waitForBytesWritten(options_.dripMs);
        }
        if (cut)
            return false;
        answer(CMD_ACK_OK);
        return true;
    }
    case CMD_USER_WRQ: {
        const std::optional<UserRecord> user = DecodeUser(request.data);
        if (!user) {
            answer(CMD_ACK_ERROR);
            return true;
        }
        out_ << "user " << QString::fromStdString(user->userId) << ' ' << QString::fromStdString(user->name)
             << '\n';
        out_.flush();
        answer(CMD_ACK_OK);
        return true;
    }
    default:
        answer(CMD_ACK_UNKNOWN);
        return true;
    }
}

// Works in blocks of 1000 cards, one punch per card per block. Block `slot` falls on day `slot/4`,
// hour 8 + 3·(slot%4). The minute and second come from the card index. For example, i = 2345 gives
// card 1345 at 14:17:15 on the first day.
std::vector<AttendanceRecord> SyntheticPunches(int count)
{
    std::vector<AttendanceRecord> records;
    records.reserve(static_cast<size_t>(count));
    const QDate first(2023, 5, 7);
    for (int i = 0; i < count; ++i) {
        // 1000 cards, four punches a day each, three hours apart.
        const int slot = i / 1000;
        const QDate day = first.addDays(slot / 4);
        AttendanceRecord r;
        r.userId = std::to_string(1000 + i % 1000);
        r.time = PunchTime{
            day.year(), day.month(), day.day(), 8 + 3 * (slot % 4), (i % 1000) / 20, (i % 20) * 3};
        records.push_back(r);
    }
    return records;
}

bool ReadPunchFile(const QString& path, std::vector<AttendanceRecord>& records, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = path + ": " + file.errorString();
        return false;
    }
    // Blank lines are counted too, so the line in an error message matches the file.
    int line = 0;
    while (!file.atEnd()) {
        ++line;
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        if (text.isEmpty())
            continue;
        const QStringList parts = text.split(',');
        bool numeric = false;
        // The card must parse as an unsigned number but is stored as its trimmed text, so leading
        // zeros stay.
        if (parts.size() == 2)
            parts[0].trimmed().toULongLong(&numeric);
        const std::optional<PunchTime> time
            = parts.size() == 2 ? ParseTimeText(parts[1].trimmed().toStdString()) : std::nullopt;
        if (!numeric || !time) {
            error = QString("%1:%2: expected card,YYYY-MM-DD HH:MM:SS").arg(path).arg(line);
            return false;
        }
        // Appends to `records`, so lines read before a failure stay in the vector.
        records.push_back(AttendanceRecord{parts[0].trimmed().toStdString(), *time, 0, 1});
    }
    return true;
}

} // namespace qelvan::terminals
