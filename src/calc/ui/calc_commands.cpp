/*
 * Registers the report page's calculation commands and implements what each one runs: the person
 * calculation with or without rounding, the hourly calculation, leave balances and leave
 * settlement. Each command first resolves a WorkSelection before any job starts. A UserError at
 * that point becomes a message through the host, and the command stops. Otherwise host.runJob gets
 * a worker that receives the database, a stop flag and a progress sink, and returns a closure that
 * reports the outcome through the host. Both the worker and the closure capture the host as a raw
 * pointer.
 */
#include "calc/ui/calc_commands.h"

#include "calc/calculation_run.h"
#include "calc/hourly_calculation.h"
#include "calc/leave_balances.h"
#include "core/user_error.h"
#include "forms/command_registry.h"
#include "forms/selection_widgets.h"

#include <QMessageBox>

namespace qelvan::calc::ui {

namespace {

using forms::CommandHost;

// link() passes this as the third field of every CommandDef, so all six registered commands share
// the value.
constexpr const char* kCalculations = " محاسبات ";

// The page's selection, or a message and nothing.
std::optional<WorkSelection> selectionOf(CommandHost& host)
{
    // workSelection() reports a bad period or scope by throwing UserError; the user sees the text,
    // and the empty optional tells the caller to stop without starting a job.
    try {
        return host.workSelection();
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
        return std::nullopt;
    }
}

// The page's scope over the single day `toDate`: what the balances read.
std::optional<WorkSelection> upTo(CommandHost& host, const QString& toDate)
{
    try {
        // Both ends of the range are the same day. ParseDay throws UserError for a blank or
        // invalid date, ResolveSelection throws it for an unknown employee or group, and both land
        // in the catch below.
        const int32_t day = ParseDay(toDate);
        return ResolveSelection(host.database(), DayRange{day, day}, host.scope());
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
        return std::nullopt;
    }
}

// Makes one warning line per run message, in the same order; no messages give an empty list.
QStringList lines(const RunMessages& messages)
{
    QStringList out;
    for (const TIOErrors& m : messages)
        out << QString::fromStdString(MessageLine(m));
    return out;
}

// Only the id, caption and action vary; the page, the section value and the remaining fields are
// the same for every command here.
forms::CommandDef link(const char* id, const char* caption, std::function<void(CommandHost&)> run)
{
    return {id, caption, kCalculations, forms::CommandPage::Reports, std::nullopt, std::move(run), {}, false};
}

} // namespace

void Calculate(CommandHost& host, bool rounding)
{
    RunRequest request;
    const auto selection = selectionOf(host);
    if (!selection)
        return;
    request.selection = *selection;
    request.rounding = rounding;
    // The rounding variant runs without the leave and mission summary.
    request.summary = !rounding;
    // Clears the previous run's warnings before starting, so they are not shown alongside this
    // run.
    host.setWarnings({});
    CommandHost* h = &host;
    host.runJob(
        "محاسبه", [h, request](db::Database& db, const std::atomic<bool>& stop, const auto& progress) {
            // The request travels by value in the capture, so the worker does not read the host's
            // fields while it runs.
            const RunReport report = CalculatePersons(db, request, stop, progress);
            return std::function<void()>([h, report] {
                // A stopped run shows only the stop message and leaves the warnings cleared, even
                // if messages were collected.
                if (report.stopped) {
                    h->inform(kRunStoppedMessage);
                    return;
                }
                h->setWarnings(lines(report.messages));
                h->inform(kRunFinishedMessage);
            });
        });
}

void CalculateHourly(CommandHost& host, bool limited)
{
    const auto selection = selectionOf(host);
    if (!selection)
        return;
    CommandHost* h = &host;
    // The hourly job ignores the stop flag and progress and does not clear earlier warnings, so
    // those stay on view.
    host.runJob("محاسبه ساعتي",
        [h, s = *selection, limited](db::Database& db, const std::atomic<bool>&, const auto&) {
            CalculateHourlySpans(db, s, limited);
            return std::function<void()>([h] { h->inform(kRunFinishedMessage); });
        });
}

void ComputeBalances(CommandHost& host, const QString& toDate)
{
    const auto selection = upTo(host, toDate);
    if (!selection)
        return;
    host.setWarnings({});
    CommandHost* h = &host;
    host.runJob("مانده مرخصي", [h, s = *selection](db::Database& db, const std::atomic<bool>&, const auto&) {
        const BalanceReport report = ComputeLeaveBalances(db, s);
        return std::function<void()>([h, report] {
            h->setWarnings(report.warnings);
            h->inform(kBalancesDoneMessage);
        });
    });
}

void SettleLeave(CommandHost& host, bool confirmed)
{
    // The copy strips '/' and spaces, so an empty date-box mask counts as no date; the host's own
    // text is left unchanged.
    if (QString(host.periodTo()).remove('/').trimmed().isEmpty()) {
        host.inform(kNoPeriodMessage);
        return;
    }
    const auto selection = upTo(host, host.periodTo());
    if (!selection)
        return;
    // With confirmed false the user must press Ok; Cancel or closing the box returns without
    // starting a job.
    if (!confirmed
        && QMessageBox::question(host.window(), host.window()->windowTitle(), kConfirmMessage,
               QMessageBox::Ok | QMessageBox::Cancel)
            != QMessageBox::Ok)
        return;
    host.setWarnings({});
    CommandHost* h = &host;
    host.runJob("تسويه مرخصي", [h, s = *selection](db::Database& db, const std::atomic<bool>&, const auto&) {
        // Qualified so the call reaches the calculation-layer function and not this same-named
        // command.
        const BalanceReport report = calc::SettleLeave(db, s);
        return std::function<void()>([h, report] {
            h->setWarnings(report.warnings);
            h->inform(kBalancesDoneMessage);
        });
    });
}

void RegisterCalculationCommands(forms::CommandRegistry& registry)
{
    registry.add(
        link("LblCalcAllPerson", "محاسبات کارکرد افراد", [](CommandHost& h) { Calculate(h, false); }));
    registry.add(
        link("Label9", "محاسبات کارکرد افراد(گرد کردن)", [](CommandHost& h) { Calculate(h, true); }));
    registry.add(
        link("lblCalcTime", "محاسبات کارکرد ساعتي", [](CommandHost& h) { CalculateHourly(h, false); }));
    registry.add(link(
        "lblCalcTimeLimit", "محاسبات کارکرد ساعتي محدود", [](CommandHost& h) { CalculateHourly(h, true); }));
    registry.add(link("lblLeaveBalances", "محاسبات باقيمانده مرخصي", [](CommandHost& h) {
        // Balances ask for the to-date in a dialog; a cancelled dialog runs nothing.
        forms::DateDialog dialog(h.window());
        if (dialog.exec() == QDialog::Accepted)
            ComputeBalances(h, dialog.date());
    }));
    // Registered unconfirmed, so this command always asks before settling.
    registry.add(link("Label22", "تسويه مرخصي", [](CommandHost& h) { SettleLeave(h, false); }));
}

} // namespace qelvan::calc::ui
