#pragma once

// The terminal emulator as the tests run it: a child process on a free port.

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace qelvan::testing {

class SimProcess {
public:
    // Starts qelvan-terminal-sim with these options and waits for its
    // "listening" line; port() is 0 when it did not start.
    explicit SimProcess(const QStringList& options)
    {
        process_.setProgram(QELVAN_SIM);
        process_.setArguments(QStringList{"--port", "0"} + options);
        process_.start();
        if (!process_.waitForStarted(10000))
            return;
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) { }
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (line.startsWith("listening on") && colon > 0)
            port_ = line.mid(colon + 1).section(' ', 0, 0).toInt();
        EXPECT_NE(port_, 0) << line.toStdString() << process_.readAllStandardError().toStdString();
    }
    ~SimProcess()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    int port() const { return port_; }

    // The user lines printed so far ("user ID NAME").
    QStringList users()
    {
        process_.waitForReadyRead(200);
        while (process_.canReadLine())
            users_.append(QString::fromUtf8(process_.readLine()).trimmed());
        return users_;
    }

private:
    QProcess process_;
    int port_ = 0;
    QStringList users_;
};

} // namespace qelvan::testing
