/*
 * Connects to a terminal through a library loaded at run time that exposes four C functions, and
 * reads punches by having that library write a record file which is then parsed. open loads the
 * library and resolves its functions once per object, then connects and authenticates. startRead
 * asks for a date range, waits for the file to stop growing, and fills the buffered list that
 * BufferedDriver::next hands out. close disconnects but keeps the library loaded, so a later open
 * skips loading.
 */
#include "terminals/eacm_driver.h"

#include "terminals/drivers.h"
#include "terminals/reader_files.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace qelvan::terminals {

EacmDriver::EacmDriver(QString folder)
    : folder_(std::move(folder))
{
}

EacmDriver::~EacmDriver()
{
    close();
}

QString EacmDriver::libraryFileName()
{
#ifdef Q_OS_WIN
    return "EACMCDLL.dll";
#else
    return "libEACMCDLL.so";
#endif
}

DriverStatus EacmDriver::open(const TerminalAddress& address)
{
    // Closing first means a second open on the same object drops the earlier connection before a
    // new one is made.
    close();
    const QString file = libraryFileName();
    const QString path = QDir(folder_).filePath(file);
    // The library and its resolved functions are kept across opens; only the first successful open
    // loads them.
    if (!library_.isLoaded()) {
        if (!QFileInfo::exists(path))
            return DriverStatus::failure(QString(kDriverNotAvailable).arg(file));
        library_.setFileName(path);
        if (!library_.load())
            return DriverStatus::failure(
                QString(kDriverNotAvailable).arg(file) + ": " + library_.errorString());
        initConnect_ = reinterpret_cast<InitConnectFn>(library_.resolve("InitConnect"));
        authComm_ = reinterpret_cast<AuthCommFn>(library_.resolve("AuthComm"));
        getRecord_ = reinterpret_cast<GetRecordFn>(library_.resolve("GetRecord"));
        disConnect_ = reinterpret_cast<DisConnectFn>(library_.resolve("DisConnect"));
        // All four entry points must resolve; a partial library is unloaded so that the next open
        // tries again from the file.
        if (!initConnect_ || !authComm_ || !getRecord_ || !disConnect_) {
            library_.unload();
            return DriverStatus::failure(QString("فايل %1 کتابخانه مناسبي نيست").arg(file));
        }
    }
    // The library always talks over the network, on its own port.
    if (initConnect_(address.ip.toUtf8().constData(), kEacmPort) != 0)
        return DriverStatus::failure("ارتباط با دستگاه امکانپذير نمي باشد");
    char reply[256] = {};
    // The comm key goes as its decimal text, so 1234 becomes "1234", under a fixed user name; the
    // reply buffer is filled by the library and not read here.
    if (authComm_("admin", QByteArray::number(address.password).constData(), reply) != 0) {
        // The connection made by InitConnect is dropped when authentication fails, so open_ stays
        // false and close has nothing to undo.
        disConnect_();
        return DriverStatus::failure(kWrongPasswordText);
    }
    open_ = true;
    return DriverStatus::success();
}

DriverStatus EacmDriver::startRead(bool all, const std::string& since)
{
    // Cleared first, so a failure below leaves next() with nothing to hand out.
    resetPunches();
    if (!open_)
        return DriverStatus::failure("ارتباط با دستگاه برقرار نيست");
    // A folder of our own, so no other file named record.txt is read or removed.
    QTemporaryDir work;
    if (!work.isValid())
        return DriverStatus::failure("پوشه موقت ساخته نشد");
    const QString recordFile = work.filePath("record.txt");
    QDir(work.path()).mkdir("data");
    // From the last punch read (or the start), to tomorrow: a fixed end date
    // would leave every later punch on the terminal.
    std::string from = all || since.empty() ? std::string("2000-01-01 00:00:00") : since;
    const std::string to
        = QDateTime::currentDateTime().addDays(1).toString("yyyy-MM-dd HH:mm:ss").toStdString();
    // The query has the form "0,<from>,<to>,0", with both bounds as "yyyy-MM-dd HH:mm:ss" text.
    const QByteArray query = QByteArray("0,") + from.c_str() + "," + to.c_str() + ",0";
    const QByteArray dataFolder = QDir::toNativeSeparators(work.filePath("data") + "/").toUtf8();
    if (getRecord_(query.constData(), QDir::toNativeSeparators(recordFile).toUtf8().constData(),
            dataFolder.constData())
        != 0)
        return DriverStatus::failure("دستگاه ترددها را نفرستاد");

    // Wait for the file to appear and stop growing, within the time allowed.
    QElapsedTimer clock;
    clock.start();
    qint64 lastSize = -1;
    for (;;) {
        const QFileInfo info(recordFile);
        if (info.exists()) {
            const qint64 size = QFileInfo(recordFile).size();
            // The file counts as finished once two checks 100 ms apart see the same size: sizes 0,
            // 4096, 4096 end the wait on the third check. A file that stays empty also ends the
            // wait and yields no punches.
            if (size == lastSize)
                break;
            lastSize = size;
        }
        if (stopRequested())
            return DriverStatus::failure("دريافت متوقف شد");
        // programTimeout bounds the wait from the GetRecord call, not from the moment the file
        // appears.
        if (clock.elapsed() > options_.programTimeout.count())
            return DriverStatus::failure("فايل ترددهاي دستگاه در زمان مقرر نوشته نشد");
        QThread::msleep(100);
    }
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return DriverStatus::failure("فايل ترددهاي دستگاه خوانده نشد");
    const QByteArray content = file.readAll();
    file.close();
    // The temporary folder and whatever is left in it are removed when `work` leaves scope.
    file.remove();
    punches_ = ReadRecordFile(std::string_view(content.constData(), static_cast<size_t>(content.size())));
    return DriverStatus::success();
}

DriverStatus EacmDriver::sendName(int, const QString&)
{
    // Every call is refused, whatever the code and name.
    return DriverStatus::failure("اين دستگاه نام پرسنل را نمي پذيرد");
}

void EacmDriver::close()
{
    if (open_ && disConnect_)
        disConnect_();
    open_ = false;
}

} // namespace qelvan::terminals
