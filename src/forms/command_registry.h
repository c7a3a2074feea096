#pragma once

#include "calc/work_selection.h"
#include "db/users.h"
#include "shell/background_job.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QMdiSubWindow;
class QWidget;

namespace qelvan::db {
class Database;
}

namespace qelvan::forms {

inline constexpr const char* kSoonHint = "به زودي";

// Where a command's button sits.
enum class CommandPage {
    Commands, // the command page, in its group's box
    Reports, // the calculation and report page, in its group's box
    TopBar, // the bar above every page
    MenuOnly, // a menu item of its group only
};

// What a command may use of the window that runs it.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    virtual db::Database& database() = 0;
    virtual const db::AppUser& user() const = 0;
    // The parent of the command's dialogs.
    virtual QWidget* window() = 0;
    // Shows a window as a tab of the work area; the area owns it.
    virtual QMdiSubWindow* showInArea(QWidget* window) = 0;
    // A message box (or, in tests, the list of shown messages).
    virtual void inform(const QString& text) = 0;
    // A yes-or-no box, "no" chosen at first; true for yes.
    virtual bool confirm(const QString& text) = 0;

    // The report page's period texts and scope, as chosen.
    virtual QString periodFrom() const = 0;
    virtual QString periodTo() const = 0;
    virtual calc::PersonScope scope() const = 0;
    // The period chosen in a filter dialog becomes the session's: the report
    // page's boxes take it, so the next window opens on it.
    virtual void setPeriod(const QString& from, const QString& to) = 0;
    // The same, checked and resolved; throws UserError.
    virtual calc::WorkSelection workSelection() = 0;

    // Long work off the window thread, with the progress bar and the stop
    // button; one at a time.
    virtual void runJob(const QString& title, shell::BackgroundJob::Work work) = 0;
    // The warnings list.
    virtual void setWarnings(const QStringList& lines) = 0;
    // Brings the command page or the report page to the front.
    virtual void showPage(CommandPage page) = 0;
    // Closes every connection of the window to the database (the windows of
    // the work area with them), runs `work`, and opens the database again;
    // what `work` throws comes out after the reopening. Throws UserError
    // while a job runs.
    virtual void withDatabaseClosed(const std::function<void()>& work) = 0;
};

// One command of the main window, as its subsystem registers it.
struct CommandDef {
    QString id; // the object name of its button: BtnUnitOrgan
    QString caption;
    QString group; // its box on the page and its menu
    CommandPage page = CommandPage::Commands;
    std::optional<db::Right> right; // none: every user may run it
    std::function<void(CommandHost&)> run; // empty: not built yet, shown disabled
    QString runs; // instead of `run`: the id of the command whose work it does
    bool hiddenWithoutRight = false; // hidden, not disabled, without the right
};

// Every command of the main window. The main window builds its pages, menus
// and top bar from it and enables each command from its right.
class CommandRegistry {
public:
    // Adds a command; one with the id of a command already there takes its
    // place (a placeholder replaced by the real command keeps its position).
    void add(CommandDef command);

    const std::vector<CommandDef>& commands() const { return commands_; }
    const CommandDef* find(const QString& id) const;
    // What running the command does, following `runs`; empty when not built.
    std::function<void(CommandHost&)> action(const QString& id) const;
    // The groups of a page, in the order their first command was added.
    QStringList groups(CommandPage page) const;

    // Work the main window does when it closes, in the order added.
    void addClosingStep(std::function<void(CommandHost&)> step) { closingSteps_.push_back(std::move(step)); }
    const std::vector<std::function<void(CommandHost&)>>& closingSteps() const { return closingSteps_; }

private:
    std::vector<CommandDef> commands_;
    std::vector<std::function<void(CommandHost&)>> closingSteps_;
};

} // namespace qelvan::forms
