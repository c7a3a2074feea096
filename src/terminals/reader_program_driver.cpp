/*
 * Drives a terminal through an external reader program kept in folder_. Each command starts the
 * program once, with the command and the terminal's number, IP, port and password on its command
 * line, waits for it to end, and counts output that begins with '1' as success. open runs command
 * "0" and records whether it worked. startRead runs "1" or "2", then parses the Log.txt the
 * program leaves in the folder into punches_. sendName always fails.
 */
#include "terminals/reader_program_driver.h"

#include "terminals/reader_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace qelvan::terminals {

ReaderProgramDriver::ReaderProgramDriver(QString folder)
    : folder_(std::move(folder))
{
}

QString ReaderProgramDriver::programFileName()
{
#ifdef Q_OS_WIN
    return "DF05_ENG.exe";
#else
    return "DF05_ENG";
#endif
}

DriverStatus ReaderProgramDriver::run(const QString& command)
{
    // The program must sit in the driver's folder; a missing file fails before any process starts,
    // and the message names the file expected.
    const QString program = QDir(folder_).filePath(programFileName());
    if (!QFileInfo::exists(program))
        return DriverStatus::failure("فـــايل زير يافت نشـد\r\n" + programFileName());
    QProcess process;
    // The working directory is the folder, so the program writes Log.txt where startRead looks for
    // it.
    process.setWorkingDirectory(folder_);
    // Channels are merged, so the first byte checked below may come from standard output or
    // standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The program's own command line; the password is on it because the
    // program takes it nowhere else, and it is never logged.
    process.start(program,
        {command, QString::number(address_.machine), address_.ip, QString::number(address_.port),
            QString::number(address_.password)});
    // Ten seconds for the process to start; the run timeout below only counts from here.
    if (!process.waitForStarted(10000))
        return DriverStatus::failure("برنامه " + programFileName() + " اجرا نشد");
    const int step = 100;
    int waited = 0;
    // Polls in 100 ms steps so a stop request is seen within about one step; with a programTimeout
    // of 30000 ms, the run ends after 300 unfinished waits.
    while (!process.waitForFinished(step)) {
        waited += step;
        if (stopRequested() || waited >= options_.programTimeout.count()) {
            // Kill, then wait up to 3 s for the process to end before the QProcess is destroyed on
            // return; the message tells a stop from a timeout.
            process.kill();
            process.waitForFinished(3000);
            return DriverStatus::failure(stopRequested()
                    ? QString("دريافت متوقف شد")
                    : "برنامه " + programFileName() + " در زمان مقرر پايان نيافت");
        }
    }
    const QByteArray output = process.readAll();
    // Only the first byte is read: '1' means the program reached the terminal, and empty output
    // counts as failure.
    if (output.isEmpty() || output[0] != '1')
        return DriverStatus::failure("ارتباط با دستگاه امکانپذير نمي باشد");
    return DriverStatus::success();
}

DriverStatus ReaderProgramDriver::open(const TerminalAddress& address)
{
    address_ = address;
    // Cleared first so a failed reopen leaves the driver closed rather than open on the old
    // address.
    open_ = false;
    const DriverStatus status = run("0");
    open_ = status.ok;
    return status;
}

DriverStatus ReaderProgramDriver::startRead(bool all, const std::string&)
{
    // Punches from an earlier read are dropped even when this one fails.
    resetPunches();
    const QString log = QDir(folder_).filePath("Log.txt");
    // A file left by an earlier run would be read as this one's.
    QFile::remove(log);
    // "2" asks for every punch and "1" for the program's own idea of new ones; the since text is
    // not used.
    DriverStatus status = run(all ? "2" : "1");
    if (!status.ok)
        return status;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return DriverStatus::failure("اطلاعات تردد يافت نشد");
    const QByteArray content = file.readAll();
    file.close();
    // Removed once read as well, so nothing is left in the folder between runs.
    file.remove();
    QString error;
    punches_
        = ReadReaderLog(std::string_view(content.constData(), static_cast<size_t>(content.size())), error);
    // A parse error fails the read, though punches_ already holds whatever ReadReaderLog returned.
    if (!error.isEmpty())
        return DriverStatus::failure(error);
    return DriverStatus::success();
}

DriverStatus ReaderProgramDriver::sendName(int, const QString&)
{
    return DriverStatus::failure("اين دستگاه نام پرسنل را نمي پذيرد");
}

} // namespace qelvan::terminals
