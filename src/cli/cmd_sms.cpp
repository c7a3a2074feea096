/*
 * Sends each selected person's work summary by SMS, or with --dry-run shows what would be sent.
 * The command settles the endpoint and namespace from stored values and options, then the period,
 * scope and account. It hands SendWorkSummaries a transport that either posts each message or
 * records it, and reports the outcome as JSON or text.
 */
#include "cli/command.h"

#include "cli/progress.h"
#include "sms/soap_client.h"
#include "sms/work_summary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

int runSms(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(
        rawArgs, {"--dry-run"}, {"--from", "--to", "--person", "--group", "--endpoint", "--namespace"});
    if (!args.positional().isEmpty())
        throw UsageError{};
    sms::SmsService service = sms::SmsService::load();
    // An option that is left out keeps the value loaded just above.
    service.endpoint = args.value("--endpoint", service.endpoint);
    service.xmlNamespace = args.value("--namespace", service.xmlNamespace);
    db::Database database = openDatabase(ctx);
    const calc::WorkSelection selection = SelectionFromArguments(database, args);
    const sms::SmsConfig account = sms::LoadSmsConfig(database);
    const bool dryRun = args.has("--dry-run");
    // The plain-HTTP warning goes to the error stream, and only when messages will really be
    // posted.
    if (!dryRun && sms::IsPlainHttp(service.endpoint))
        ctx.err << sms::kSmsPlainHttp << '\n';
    QJsonArray messages;
    // The dry run shows each number and message, never the account.
    const sms::SmsTransport send = [&](const QString& number, const QString& message) {
        if (dryRun) {
            // In JSON mode the pairs gather in messages for the final document. In text mode each
            // number and its message print at once, with carriage returns shown as newlines.
            if (ctx.json)
                messages.append(QJsonObject{{"number", number}, {"message", message}});
            else
                ctx.out << number << '\n' << QString(message).replace('\r', '\n') << '\n';
            return;
        }
        sms::PostSendSms(service, account, number, message);
    };
    // stop is const, so nothing here can ask SendWorkSummaries to end early.
    const std::atomic<bool> stop{false};
    TerminalProgress bar(ctx);
    const sms::SmsOutcome outcome = sms::SendWorkSummaries(database, selection, send, stop,
        [&](int percent, const QString& name) { bar.update(percent, name); });
    bar.finish();
    if (ctx.json) {
        QJsonArray failures;
        for (const sms::SmsFailure& f : outcome.failures)
            failures.append(QJsonObject{{"personId", f.personId}, {"name", f.name}, {"reason", f.reason}});
        QJsonObject result{{"switchedOff", outcome.switchedOff}, {"sent", outcome.sent},
            {"skipped", outcome.skipped}, {"failed", outcome.failed}, {"failures", failures}};
        if (dryRun)
            result.insert("messages", messages);
        ctx.out << QJsonDocument(result).toJson(QJsonDocument::Compact) << '\n';
    } else if (outcome.switchedOff) {
        ctx.out << sms::kSmsSwitchedOff << '\n';
    } else if (!ctx.quiet || outcome.failed > 0) {
        ctx.out << outcome.summaryText() << '\n';
    }
    return outcome.failed > 0 ? kExitFailed : kExitOk;
}

} // namespace

void addSmsCommand(std::vector<Command>& commands)
{
    commands.push_back({"sms",
        "--from DATE --to DATE [--person ID | --group ID] [--endpoint URL] [--namespace NS] [--dry-run]",
        "ارسال پيامک مجموع کارکرد به پرسنل", runSms});
}

} // namespace qelvan::cli
