#pragma once

#include "calc/engine/model.h"
#include "calc/work_selection.h"
#include "db/database.h"
#include "db/users.h"

#include <QMainWindow>
#include <QPointer>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qelvan::shell {
class BackgroundJob;
}

namespace qelvan::shell::ui {

class JalaliDateEdit;

inline constexpr const char* kSoonHint = "به زودي";
inline constexpr const char* kAppTitle = "اتوماسيون حضوروغياب";

// The main window: the command page, the calculation and report page with
// the work period and scope, the warnings list and the progress bar; every
// other window opens as a tab of its MDI area.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(db::Endpoint endpoint, db::AppUser user, QWidget* parent = nullptr);
    ~MainWindow() override;

    db::Database& database() { return db_; }
    const db::AppUser& user() const { return user_; }

    // The page's period and scope (PrepareWorkSelection without resolving).
    calc::WorkSelection pageSelection() const;
    // The page's selection, resolved; throws UserError.
    calc::WorkSelection prepareWorkSelection();

    // Commands, public for the tests and the screenshots.
    void calculate(bool rounding);
    void calculateHourly(bool limited);
    void computeBalances(const QString& toDate);
    void settleLeave(bool confirmed);
    void stopProcess();
    bool busy() const;
    void openUsers();
    void openSimpleEditor(const QString& table, const QString& key, const QString& name, const QString& code,
        const QString& title);
    void upgradeDatabase();
    QMdiSubWindow* showInArea(QWidget* window);
    void showCommandPage();
    void showReportPage();

    // Messages that would open a message box go here instead when set (tests).
    bool quietMessages = false;
    QStringList shownMessages;

signals:
    void jobFinished(const QString& error);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCommandPage();
    QWidget* buildReportPage();
    void buildTopBar();
    QPushButton* commandButton(const char* name, const QString& caption, std::function<void()> opens);
    void applyRights();
    void establishDayLength();
    void showMessages(const std::vector<calc::TIOErrors>& messages);
    void runJob(const QString& title,
        std::function<std::function<void()>(
            db::Database&, const std::atomic<bool>&, const std::function<void(int, const QString&)>&)>
            work);
    void inform(const QString& text);
    void scopeChanged();

    db::Endpoint endpoint_;
    db::Database db_;
    db::AppUser user_;
    QMdiArea* area_ = nullptr;
    QMdiSubWindow* commandPage_ = nullptr;
    QMdiSubWindow* reportPage_ = nullptr;
    JalaliDateEdit* fromDate_ = nullptr;
    JalaliDateEdit* toDate_ = nullptr;
    QRadioButton* allPersons_ = nullptr;
    QRadioButton* thisPerson_ = nullptr;
    QRadioButton* thisGroup_ = nullptr;
    QComboBox* persons_ = nullptr;
    QComboBox* groups_ = nullptr;
    QListWidget* errors_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QToolButton* stop_ = nullptr;
    QLabel* dayName_ = nullptr;
    QList<QWidget*> commands_; // disabled while a job runs
    QPointer<BackgroundJob> job_;
    int minutesPerDay_ = 480;
};

} // namespace qelvan::shell::ui
