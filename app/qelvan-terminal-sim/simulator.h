#pragma once

#include "terminals/protocol.h"

#include <QHostAddress>
#include <QObject>
#include <QTextStream>

#include <map>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

namespace qelvan::terminals {

struct SimOptions {
    quint16 port = 0;
    bool udp = false;
    uint32_t commKey = 0;
    int machine = 1;
    int dropEvery = 0; // no reply to every Nth request
    int delayMs = 0; // before each reply
    int cutAfter = -1; // punches sent before the connection is cut
    // A terminal gone wrong, for the driver's bounds:
    uint32_t announce = 0; // the dataset size it claims (0: the true one)
    bool flood = false; // data packets without end after a read request
    int dripMs = 0; // a pause before every small data packet of a read
};

// A terminal of the "T40Face" family on loopback: it answers the requests the
// driver makes, keeps the names it is sent, and prints each one.
class TerminalSimulator : public QObject {
public:
    TerminalSimulator(SimOptions options, std::vector<proto::AttendanceRecord> records, QTextStream& out);
    bool listen(QString& error);
    quint16 port() const { return port_; }

private:
    struct Session {
        uint16_t id = 0;
        bool authenticated = false;
        bool dead = false;
        proto::TcpReassembler stream;
    };
    struct Peer {
        QTcpSocket* tcp = nullptr;
        QHostAddress address;
        quint16 port = 0;
    };

    void onTcpData(QTcpSocket* socket);
    void onDatagrams();
    // Answers one request; returns false when the connection is to be cut.
    bool handle(Session& session, const proto::Packet& request, const Peer& peer);
    void reply(const Peer& peer, const proto::Packet& packet);
    // Sends data packets until the peer is gone or a minute has passed.
    void flood(const Peer& peer, const Session& session, uint16_t replyId);
    proto::Bytes dataset() const;

    SimOptions options_;
    std::vector<proto::AttendanceRecord> records_;
    QTextStream& out_;
    QTcpServer* server_ = nullptr;
    QUdpSocket* udp_ = nullptr;
    quint16 port_ = 0;
    uint16_t nextSession_ = 0x1000;
    long requests_ = 0;
    long punchesSent_ = 0;
    std::map<QTcpSocket*, Session> tcpSessions_;
    std::map<std::pair<quint32, quint16>, Session> udpSessions_;
    proto::Bytes prepared_;
};

// `--punches N`: N distinct punches of 1000 cards over the days from 2023-05-07.
std::vector<proto::AttendanceRecord> SyntheticPunches(int count);
// `--file F`: lines "card,YYYY-MM-DD HH:MM:SS"; false with a message on a bad line.
bool ReadPunchFile(const QString& path, std::vector<proto::AttendanceRecord>& records, QString& error);

} // namespace qelvan::terminals
