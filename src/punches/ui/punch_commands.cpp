/*
 * Registers the punch commands and holds the handlers they run, each of which builds a window on
 * the host's database and shows it in the host's area. The daily-editing handler first checks that
 * personnel exist and runs the filter dialog, then resolves the chosen selection and gives its
 * days to the window. Both file-operation commands open the same import window with the marker
 * cards read at that moment; the second differs only in requiring the Device right.
 */
#include "punches/ui/punch_commands.h"

#include "core/user_error.h"
#include "db/database.h"
#include "forms/command_registry.h"
#include "forms/selection_widgets.h"
#include "punches/marker_cards.h"
#include "punches/ui/daily_edit_window.h"
#include "punches/ui/import_window.h"
#include "punches/ui/marker_cards_window.h"
#include "punches/ui/punch_window.h"

#include <QSqlQuery>

namespace qelvan::punches::ui {

namespace {

using forms::CommandDef;
using forms::CommandHost;
using forms::CommandPage;

constexpr const char* kAttendance = "حضوروغياب";
constexpr const char* kConnection = "ارتباط";
constexpr const char* kTopBar = "فرمان ها";
constexpr const char* kNoPersonnelMessage = "پرسنل ثبت نشده است";

// Counts every row of IOPERSONELS, active or not; a query that yields no row counts as zero.
int personCount(db::Database& db)
{
    QSqlQuery q = db.prepare("SELECT COUNT(*) FROM IOPERSONELS");
    db::Database::run(q);
    return q.next() ? q.value(0).toInt() : 0;
}

void openPunches(CommandHost& host)
{
    // The work period's punches when one is chosen; else every punch.
    QString from, to;
    // When ParsePeriod refuses the host's period, from and to stay empty, which the punch window
    // takes as all punches.
    try {
        const calc::DayRange period = calc::ParsePeriod(host.periodFrom(), host.periodTo());
        from = period.firstText();
        to = period.lastText();
    } catch (const UserError&) {
    }
    host.showInArea(new PunchWindow(host.database(), from, to));
}

void openImport(CommandHost& host)
{
    // Cards are read at each opening, so cards saved in the marker card window apply to import
    // windows opened afterwards.
    host.showInArea(new ImportWindow(host.database(), ReadMarkerCards()));
}

} // namespace

void OpenDailyEditing(CommandHost& host)
{
    // A UserError raised by the count, the filter or resolve is shown to the user, and no window
    // opens.
    try {
        if (personCount(host.database()) == 0) {
            host.inform(kNoPersonnelMessage);
            return;
        }
        forms::FilterDialog filter(host.database(), host.window());
        filter.prepare(host.periodFrom(), host.periodTo());
        if (filter.exec() != QDialog::Accepted || filter.cancelled())
            return;
        const calc::WorkSelection selection = filter.selection()->resolve(host.database());
        // The host's period follows the dialog's choice before the window opens.
        host.setPeriod(filter.selection()->from(), filter.selection()->to());
        auto* window = new DailyEditWindow(host.database(), selection.days);
        // The lambda copies a pointer to the host, and its connection is tied to the window as
        // context, so the connection is dropped along with the window.
        CommandHost* h = &host;
        QObject::connect(window, &DailyEditWindow::recalculated, window,
            [h](const QStringList& warnings) { h->setWarnings(warnings); });
        host.showInArea(window);
        // When the filter chose a single person, the window starts on that person.
        if (selection.scope.kind == calc::PersonScope::Kind::Person)
            window->selectPerson(selection.scope.id);
    } catch (const UserError& e) {
        host.inform(QString::fromStdString(e.fullText()));
    }
}

void RegisterPunchCommands(forms::CommandRegistry& registry)
{
    registry.add({"BtnSaveTrafic", "اصلاح تردد", kTopBar, CommandPage::TopBar, db::Right::InOut,
        OpenDailyEditing, {}, false});
    registry.add({"BtnIO", "ثبت ورود / خروج", kAttendance, CommandPage::Commands, db::Right::InOut,
        openPunches, {}, false});
    // This entry needs no right (nullopt), while the next runs the same handler under the Device
    // right.
    registry.add({"BtnReadFile", "عمليات فايل", kConnection, CommandPage::Commands, std::nullopt, openImport,
        {}, false});
    registry.add({"BtnConnectionPin", "عمليات فايل دستگاه", kConnection, CommandPage::Commands,
        db::Right::Device, openImport, {}, false});
    registry.add({"BtnCardLeaveMission", "تعربف کارت مرخصي و ماموريت", kAttendance, CommandPage::Commands,
        std::nullopt, [](CommandHost& host) { host.showInArea(new MarkerCardsWindow); }, {}, false});
}

} // namespace qelvan::punches::ui
