/*
 * Registers three support-group commands, all requiring db::Right::Backup, plus a step that runs
 * when the main window closes. Backup and restore ask for a file, then hand it to BackupTo or
 * RestoreFrom. Both run their work under a wait cursor, turn a UserError into a message, and end
 * with host.inform. BackupOnClosing runs only when automatic backup is enabled, shows a frameless
 * wait dialog during TakeAutomaticBackup, and reports only a failure.
 */
#include "backup/ui/backup_commands.h"

#include "backup/backup.h"
#include "backup/ui/auto_backup_dialog.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/schema_setup.h"
#include "forms/command_registry.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace qelvan::backup::ui {

namespace {

using forms::CommandDef;
using forms::CommandHost;
using forms::CommandPage;

constexpr const char* kSupport = "پشتيباني";
constexpr const char* kFilter = "پشتيبان (*.bak);;همه فايل ها (*)";

// When the error's own message equals the fixed message, only the detail is added, so the same
// sentence is not shown twice; otherwise the error's full text follows. An empty reason leaves the
// fixed message alone.
QString failureText(const char* message, const UserError& e)
{
    // The message, then what went wrong.
    const std::string reason = e.message() == message ? e.detail() : e.fullText();
    return QString::fromUtf8(message) + (reason.empty() ? QString() : "\n" + QString::fromStdString(reason));
}

// The override cursor is restored in the destructor, so it comes back even when the work throws.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void backupCommand(CommandHost& host)
{
    const QString file = QFileDialog::getSaveFileName(host.window(), "پشتيبان گيري", {}, kFilter);
    // An empty name means the dialog was cancelled, and nothing is done.
    if (!file.isEmpty())
        BackupTo(host, file);
}

void restoreCommand(CommandHost& host)
{
    const QString file = QFileDialog::getOpenFileName(host.window(), "انتخاب فايل تخليه دستگاه", {}, kFilter);
    if (!file.isEmpty())
        RestoreFrom(host, file);
}

void autoBackupCommand(CommandHost& host)
{
    AutoBackupDialog dialog(host.window());
    dialog.exec();
}

} // namespace

void BackupTo(CommandHost& host, const QString& file)
{
    QString text;
    {
        // The wait cursor lives only in this block, so it is gone before host.inform shows the
        // outcome.
        WaitCursor wait;
        try {
            BackupDatabase(host.database(), file);
            text = kBackupDone;
        } catch (const UserError& e) {
            text = failureText(kBackupFailed, e);
        }
    }
    host.inform(text);
}

void RestoreFrom(CommandHost& host, const QString& file)
{
    // A file that is not there is refused below, with the reason.
    if (QFileInfo::exists(file) && !host.confirm(RestoreQuestion(file)))
        return;
    QString text;
    {
        WaitCursor wait;
        try {
            // The endpoint is read once here and reused both for checking the file and for
            // ReplaceDatabase inside withDatabaseClosed.
            const db::Endpoint endpoint = host.database().endpoint();
            // Refused before anything is closed: the database stays as it is.
            CheckBackupFile(endpoint, file);
            // The order is: check the file, end other sessions, replace with the database closed,
            // then upgrade the schema. An exception at any step skips the rest and reports
            // kRestoreFailed with its reason.
            EndOtherSessions(host.database());
            host.withDatabaseClosed([&] { ReplaceDatabase(endpoint, file); });
            db::UpgradeSchema(host.database());
            text = kRestoreDone;
        } catch (const UserError& e) {
            text = failureText(kRestoreFailed, e);
        }
    }
    host.inform(text);
}

void BackupOnClosing(CommandHost& host)
{
    if (!AutomaticBackupEnabled())
        return;
    // The dialog is a stack object, and the label and layout are its children, so all of them go
    // away when this function returns.
    QDialog wait(host.window(), Qt::FramelessWindowHint | Qt::Dialog);
    auto* label = new QLabel("لطفاً صبر نماييد...", &wait);
    label->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(&wait))->addWidget(label);
    wait.resize(320, 110);
    wait.show();
    // The repaint and the event pass without user input draw the dialog before the blocking backup
    // starts, while clicks and keys cannot act during it.
    label->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // This stays empty on success, so only a failure is reported; the detail is shown in
    // preference to the message when it is not empty.
    QString failure;
    try {
        TakeAutomaticBackup(host.database(), QDateTime::currentDateTime(), AutomaticBackupFolder());
    } catch (const UserError& e) {
        failure = QString(kAutoBackupFailed) + "\n"
            + QString::fromStdString(e.detail().empty() ? e.message() : e.detail());
    }
    wait.close();
    if (!failure.isEmpty())
        host.inform(failure);
}

// All three commands share the support group, the command page and the backup right; the closing
// step is registered separately.
void RegisterBackupCommands(forms::CommandRegistry& r)
{
    r.add({"BtnBackup", "پشتيبان گيري", kSupport, CommandPage::Commands, db::Right::Backup, backupCommand, {},
        false});
    r.add({"BtnAutoBackup", "پشتيبان گيري خودکار", kSupport, CommandPage::Commands, db::Right::Backup,
        autoBackupCommand, {}, false});
    r.add({"BtnRestor", "بازيابي", kSupport, CommandPage::Commands, db::Right::Backup, restoreCommand, {},
        false});
    r.addClosingStep(BackupOnClosing);
}

} // namespace qelvan::backup::ui
