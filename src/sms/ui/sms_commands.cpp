/*
 * Wires the SMS features into the command registry: a top-bar entry that opens the settings dialog
 * and a report-page entry that sends work summaries. The send command reads the report page's
 * selection and the service settings before the job starts. The job loads the account through the
 * job's database and posts each message through PostSendSms. It then hands back a closure that
 * reports the outcome through the host. A UserError from the selection or the dialog is shown to
 * the user instead of leaving the command.
 */
#include "sms/ui/sms_commands.h"

#include "core/user_error.h"
#include "db/database.h"
#include "forms/command_registry.h"
#include "sms/soap_client.h"
#include "sms/ui/sms_settings_window.h"
#include "sms/work_summary.h"

namespace qelvan::sms::ui {

using forms::CommandHost;
using forms::CommandPage;

namespace {

void settingsCommand(CommandHost& host)
{
    // Constructing the dialog loads the settings, which may throw UserError; then no window
    // appears and the reason is shown.
    try {
        SmsSettingsWindow window(host.database(), host.window());
        window.exec();
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
    }
}

} // namespace

void SendWorkSummariesCommand(CommandHost& host)
{
    calc::WorkSelection selection;
    // Without a usable selection no job is queued; the reason is shown and the command ends.
    try {
        selection = host.workSelection();
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
        return;
    }
    // The service address and namespace are read once here and copied into the job.
    const SmsService service = SmsService::load();
    // The job and its closing closure reach the host through this pointer, so the host must
    // outlive both.
    CommandHost* h = &host;
    host.runJob("ارسال پيامک",
        [h, selection, service](db::Database& db, const std::atomic<bool>& stop, const auto& progress) {
            const SmsConfig account = LoadSmsConfig(db);
            const SmsOutcome outcome = SendWorkSummaries(
                db, selection,
                [&](const QString& number, const QString& message) {
                    // A UserError from one post is caught per person by SendWorkSummaries, so one
                    // bad number does not end the run.
                    PostSendSms(service, account, number, message);
                },
                stop, progress);
            // The outcome is copied into the closure, so it stays valid after the job's locals are
            // gone.
            return std::function<void()>([h, outcome] {
                // When sending is switched off nothing was tried, so no warnings or counts are
                // shown.
                if (outcome.switchedOff) {
                    h->inform(kSmsSwitchedOff);
                    return;
                }
                QStringList warnings;
                // Each failure also becomes a warning of the form "name (id): reason".
                for (const SmsFailure& f : outcome.failures)
                    warnings << QString("%1 (%2): %3").arg(f.name).arg(f.personId).arg(f.reason);
                h->setWarnings(warnings);
                h->inform(
                    (outcome.stopped ? QString(kSmsStopped) + "\n" : QString()) + outcome.summaryText());
            });
        });
}

void RegisterSmsCommands(forms::CommandRegistry& r)
{
    r.add({"BtnSMS", "پيامک", "فرمان ها", CommandPage::TopBar, db::Right::SMS, settingsCommand, {}, false});
    // Like every command of the report page, open to every user; the SMS
    // right governs the top bar's settings.
    r.add({"Report6", "ارسال پيامک مجموع کارکرد", "گزارشات", CommandPage::Reports, std::nullopt,
        SendWorkSummariesCommand, {}, false});
}

} // namespace qelvan::sms::ui
