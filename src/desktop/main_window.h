#pragma once

#include "db/database.h"
#include "db/users.h"
#include "forms/application_style.h"
#include "forms/command_registry.h"

#include <QMainWindow>
#include <QPointer>

class QAbstractButton;
class QAction;
class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QToolButton;

namespace qelvan::shell {
class BackgroundJob;
}

namespace qelvan::forms {
class SelectionBox;
}

namespace qelvan::desktop {

// The main window: the command page, the calculation and report page with
// the work period and scope, the warnings list and the progress bar; every
// other window opens as a tab of its MDI area. Its pages, menus and top bar
// are built from the command registry; each command is enabled by the right
// it declares.
class MainWindow : public QMainWindow, public forms::CommandHost {
    Q_OBJECT

public:
    MainWindow(db::Endpoint endpoint, db::AppUser user, QWidget* parent = nullptr);
    MainWindow(db::Endpoint endpoint, db::AppUser user, const forms::CommandRegistry& commands,
        QWidget* parent = nullptr);
    ~MainWindow() override;

    // CommandHost
    db::Database& database() override { return db_; }
    const db::AppUser& user() const override { return user_; }
    QWidget* window() override { return this; }
    QMdiSubWindow* showInArea(QWidget* window) override;
    void inform(const QString& text) override;
    bool confirm(const QString& text) override;
    QString periodFrom() const override;
    QString periodTo() const override;
    calc::PersonScope scope() const override;
    void setPeriod(const QString& from, const QString& to) override;
    calc::WorkSelection workSelection() override;
    void runJob(const QString& title, shell::BackgroundJob::Work work) override;
    void setWarnings(const QStringList& lines) override;
    void showPage(forms::CommandPage page) override;
    void withDatabaseClosed(const std::function<void()>& work) override;

    // Runs a registered command as its button would; false when it is not
    // built or not allowed.
    bool runCommand(const QString& id);
    void stopProcess();
    bool busy() const;

    // Messages that would open a message box go here instead when set (tests).
    bool quietMessages = false;
    QStringList shownMessages;
    // The answer a quiet window gives to every question.
    bool quietAnswer = true;

signals:
    void jobFinished(const QString& error);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCommandPage();
    QWidget* buildReportPage();
    void buildTopBar();
    void buildMenus();
    QAbstractButton* commandButton(const forms::CommandDef& command, QWidget* parent);
    // Enables every command from its right, or none while a job runs.
    void applyRights();
    bool allowed(const forms::CommandDef& command) const;
    void establishDayLength();
    void showPeriod();

    const forms::CommandRegistry& commands_;
    db::Endpoint endpoint_;
    db::Database db_;
    db::AppUser user_;
    QMdiArea* area_ = nullptr;
    QMdiSubWindow* commandPage_ = nullptr;
    QMdiSubWindow* reportPage_ = nullptr;
    forms::SelectionBox* selection_ = nullptr;
    QListWidget* errors_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QToolButton* stop_ = nullptr;
    QLabel* dayName_ = nullptr;
    QLabel* userLabel_ = nullptr;
    QLabel* databaseLabel_ = nullptr;
    QLabel* periodLabel_ = nullptr;
    QList<QPair<const forms::CommandDef*, QAbstractButton*>> buttons_;
    QList<QPair<const forms::CommandDef*, QAction*>> actions_;
    QPointer<shell::BackgroundJob> job_;
    int minutesPerDay_ = 480;
    bool shownOnce_ = false;
};

} // namespace qelvan::desktop
