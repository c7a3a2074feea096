/*
 * The main window holds a tabbed MDI area with two tabs that cannot be closed: the command page
 * and the report page. Other windows opened in the area can be closed. Every control comes from
 * the command registry: top-bar tool buttons, menu actions, page buttons and keyboard shortcuts
 * each call runCommand with a command id. runCommand repeats the checks that applyRights uses to
 * enable controls: the action must exist, the user must hold the right, and no job may be running.
 * Background jobs run one at a time behind a progress bar and a stop button, and rights are
 * applied again when a job starts and when it finishes. The window owns the database connection,
 * and withDatabaseClosed can close it for a while and then reopen it.
 */
#include "desktop/main_window.h"

#include "calendar/jalali_day_number.h"
#include "calendar/persian_names.h"
#include "core/user_error.h"
#include "db/organisation.h"
#include "desktop/shell_commands.h"
#include "forms/jalali_date_edit.h"
#include "forms/selection_widgets.h"
#include "shell/app_settings.h"
#include "shell/background_job.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qelvan::desktop {

namespace {

// A page that stays: its tab cannot be closed.
class FixedPage : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;

protected:
    // The area lets tabs be closed, so ignoring the close event is what keeps the two fixed pages.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

QString todayText()
{
    // floor drops the fraction of the day number. The day is padded to two digits, so day 5 shows
    // as "05" between the weekday name and the month name.
    const double today = std::floor(TodayDayNumber());
    const JalaliDate d = DecodeJalaliDay(today);
    return QString::fromUtf8(PersianWeekdayName(JalaliWeekday(today)).data()) + " "
        + QString("%1").arg(d.day, 2, 10, QChar('0')) + " "
        + QString::fromUtf8(JalaliMonthName(d.month).data());
}

// A page taller or wider than a small screen scrolls instead of pushing the
// window's minimum size past the screen.
QScrollArea* scrolled(QWidget* page)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(page->objectName() + "Scroll");
    // Lets the page grow to fill the viewport and scroll only when it is larger than the viewport.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

// The icon and optional key of one command, matched to the command by its id.
struct CommandLook {
    const char* id;
    const char* themeIcon; // a name of the freedesktop icon theme
    QStyle::StandardPixmap fallback; // where the desktop has no theme
    const char* shortcut; // empty: none
};

// The daily commands get keys; every top-bar command a picture.
constexpr CommandLook kLooks[] = {
    {"BtnPesonels", "system-users", QStyle::SP_FileDialogContentsView, ""},
    {"BtnPersonelsDefine", "system-users", QStyle::SP_FileDialogContentsView, ""},
    {"BtnCalender", "x-office-calendar", QStyle::SP_FileDialogDetailedView, ""},
    {"BtnDefineCalender", "x-office-calendar", QStyle::SP_FileDialogDetailedView, ""},
    {"BtnShift", "appointment-new", QStyle::SP_BrowserReload, ""},
    {"BtnStaticShift", "appointment-new", QStyle::SP_BrowserReload, ""},
    {"BtnConnection", "network-wired", QStyle::SP_DriveNetIcon, "F2"},
    {"BtnConnectDevice", "network-wired", QStyle::SP_DriveNetIcon, ""},
    {"BtnRead", "document-open", QStyle::SP_DialogOpenButton, "F3"},
    {"BtnReadFile", "document-open", QStyle::SP_DialogOpenButton, ""},
    {"BtnSaveTrafic", "document-edit", QStyle::SP_FileDialogInfoView, "F4"},
    {"BtnSaveIO", "document-edit", QStyle::SP_FileDialogInfoView, ""},
    {"LblCalcAllPerson", "system-run", QStyle::SP_MediaPlay, "F5"},
    {"BtnReport", "x-office-document", QStyle::SP_FileIcon, "F6"},
    {"BtnReports", "x-office-document", QStyle::SP_FileIcon, ""},
    {"btnbackup2", "document-save", QStyle::SP_DialogSaveButton, "Ctrl+B"},
    {"BtnBackup", "document-save", QStyle::SP_DialogSaveButton, ""},
    {"BtnRestor", "document-revert", QStyle::SP_BrowserReload, ""},
    {"BtnSMS", "mail-send", QStyle::SP_MessageBoxInformation, ""},
    {"BtnMainPage", "go-home", QStyle::SP_DirHomeIcon, "Ctrl+H"},
    {"BtnCloseForm", "application-exit", QStyle::SP_DialogCloseButton, ""},
};

// A linear search. Ids without an entry give nullptr, and callers then skip the icon and the key.
const CommandLook* lookOf(const QString& id)
{
    for (const CommandLook& look : kLooks)
        if (id == QLatin1String(look.id))
            return &look;
    return nullptr;
}

QIcon iconOf(const CommandLook& look, const QStyle* style)
{
    // Uses the style's standard icon when the theme has no icon by that name.
    return QIcon::fromTheme(look.themeIcon, style->standardIcon(look.fallback));
}

} // namespace

MainWindow::MainWindow(db::Endpoint endpoint, db::AppUser user, QWidget* parent)
    : MainWindow(std::move(endpoint), std::move(user), StandardCommands(), parent)
{
}

// db_ opens from the parameter rather than from endpoint_, so it does not depend on the order in
// which the members are declared.
MainWindow::MainWindow(
    db::Endpoint endpoint, db::AppUser user, const forms::CommandRegistry& commands, QWidget* parent)
    : QMainWindow(parent)
    , commands_(commands)
    , endpoint_(endpoint)
    , db_(db::Database::open(endpoint))
    , user_(std::move(user))
{
    setObjectName("TFMainForm2");
    // The platform adds the program's name after a title unless it ends with it.
    setWindowTitle(user_.loginName + " - " + forms::kAppTitle);
    setLayoutDirection(Qt::RightToLeft);
    area_ = new QMdiArea(this);
    area_->setViewMode(QMdiArea::TabbedView);
    area_->setTabsClosable(true);
    area_->setTabsMovable(true);
    area_->setDocumentMode(true);
    setCentralWidget(area_);

    // buildReportPage creates selection_, so the pages must be built before the period is loaded
    // and before the lists are filled further down.
    buildMenus();
    buildTopBar();
    commandPage_ = new FixedPage;
    commandPage_->setWidget(scrolled(buildCommandPage()));
    commandPage_->setWindowTitle("صفحه اصلي");
    area_->addSubWindow(commandPage_);
    reportPage_ = new FixedPage;
    reportPage_->setWidget(buildReportPage());
    reportPage_->setWindowTitle("محاسبات و گزارشات");
    area_->addSubWindow(reportPage_);
    commandPage_->showMaximized();
    reportPage_->showMaximized();

    progress_ = new QProgressBar(this);
    progress_->setObjectName("lblProcess");
    progress_->setToolTip("براي توقف عمليات کليک کنيد");
    progress_->setRange(0, 100);
    progress_->setMaximumWidth(320);
    progress_->hide();
    progress_->installEventFilter(this);
    stop_ = new QToolButton(this);
    stop_->setObjectName("btnStopProcess");
    stop_->setText("توقف");
    stop_->setToolTip("توقف عمليات محاسبه");
    stop_->hide();
    connect(stop_, &QToolButton::clicked, this, &MainWindow::stopProcess);
    dayName_ = new QLabel(todayText(), this);
    dayName_->setObjectName("LblDayName");
    // The version's digits and dots read left to right inside the Persian label.
    auto* version = new QLabel("ويرايش : " + QString(QChar(0x2066)) + QCoreApplication::applicationVersion()
            + QString(QChar(0x2069)),
        this);
    version->setObjectName("LblVer");
    userLabel_ = new QLabel("کاربر: " + user_.loginName, this);
    userLabel_->setObjectName("StatusUser");
    databaseLabel_ = new QLabel("بانک اطلاعاتي: " + endpoint_.describe(), this);
    databaseLabel_->setObjectName("StatusDatabase");
    periodLabel_ = new QLabel(this);
    periodLabel_->setObjectName("StatusPeriod");
    statusBar()->addWidget(userLabel_);
    statusBar()->addWidget(databaseLabel_);
    statusBar()->addWidget(periodLabel_);
    statusBar()->addWidget(dayName_);
    statusBar()->addWidget(version);
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(stop_);

    // Restores the last saved period into the date boxes; showPeriod then reflects every later
    // edit.
    const shell::RememberedPeriod period = shell::RememberedPeriod::load();
    selection_->fromBox()->setMaskedText(period.from);
    selection_->toBox()->setMaskedText(period.to);
    for (forms::JalaliDateEdit* box : {selection_->fromBox(), selection_->toBox()})
        connect(box, &QLineEdit::textChanged, this, &MainWindow::showPeriod);
    showPeriod();
    // A key is made only when the look has one and the registry knows the id. The id is copied
    // into the lambda as a QString.
    for (const CommandLook& look : kLooks) {
        if (!*look.shortcut || !commands_.find(look.id))
            continue;
        auto* key = new QShortcut(QKeySequence(look.shortcut), this);
        key->setObjectName(QString("key") + look.id);
        connect(key, &QShortcut::activated, this, [this, id = QString(look.id)] { runCommand(id); });
    }
    establishDayLength();
    selection_->fillLists(db_);
    // Runs last, once every button and action has been registered in buttons_ and actions_.
    applyRights();
    area_->setActiveSubWindow(commandPage_);
    resize(1180, 720);
}

// Asks the running job to stop before deleting it.
MainWindow::~MainWindow()
{
    if (job_)
        job_->requestStop();
    delete job_;
}

// Top-bar commands become tool buttons and the others push buttons; report buttons are flat. Each
// button is recorded in buttons_ so applyRights can update it. With a key, the tooltip reads, for
// example, the caption followed by " (F5)".
QAbstractButton* MainWindow::commandButton(const forms::CommandDef& command, QWidget* parent)
{
    QAbstractButton* button = nullptr;
    if (command.page == forms::CommandPage::TopBar) {
        auto* tool = new QToolButton(parent);
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button = tool;
    } else {
        auto* push = new QPushButton(parent);
        push->setMinimumHeight(34);
        if (command.page == forms::CommandPage::Reports) {
            push->setFlat(true);
            push->setCursor(Qt::PointingHandCursor);
            push->setStyleSheet(
                "QPushButton { text-align: right; color: #1d4f91; } QPushButton:disabled { color: gray; }");
        }
        button = push;
    }
    button->setObjectName(command.id);
    button->setText(command.caption);
    button->setToolTipDuration(7500);
    if (const CommandLook* look = lookOf(command.id)) {
        // Pictures on the top bar and in the menus; the pages keep their words.
        if (command.page == forms::CommandPage::TopBar)
            button->setIcon(iconOf(*look, style()));
        if (*look->shortcut)
            button->setToolTip(command.caption + " (" + QString(look->shortcut) + ")");
    }
    const QString id = command.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] { runCommand(id); });
    buttons_.append({&command, button});
    return button;
}

void MainWindow::buildTopBar()
{
    auto* bar = addToolBar("فرمان ها");
    bar->setObjectName("TopBar");
    bar->setMovable(false);
    for (const forms::CommandDef& c : commands_.commands())
        if (c.page == forms::CommandPage::TopBar)
            bar->addWidget(commandButton(c, bar));
}

// Menus are found again by the object name "menu" plus the trimmed group, so groups that differ
// only in surrounding spaces share one menu. A menu is created only once its group has a command
// that is not a top-bar command.
void MainWindow::buildMenus()
{
    // A group that has commands on two pages is still one menu.
    QStringList groups = commands_.groups(forms::CommandPage::Commands)
        + commands_.groups(forms::CommandPage::MenuOnly) + commands_.groups(forms::CommandPage::Reports);
    groups.removeDuplicates();
    for (const QString& group : groups) {
        QMenu* menu = nullptr;
        for (const forms::CommandDef& c : commands_.commands()) {
            if (c.group != group || c.page == forms::CommandPage::TopBar)
                continue;
            if (!menu) {
                menu = menuBar()->findChild<QMenu*>("menu" + group.trimmed());
                if (!menu) {
                    menu = menuBar()->addMenu(group.trimmed());
                    menu->setObjectName("menu" + group.trimmed());
                }
            }
            QAction* action = menu->addAction(c.caption);
            action->setObjectName("act" + c.id);
            if (const CommandLook* look = lookOf(c.id)) {
                action->setIcon(iconOf(*look, style()));
                // The window's shortcut runs it; the menu only shows the key.
                if (*look->shortcut)
                    action->setShortcut(QKeySequence(look->shortcut));
                // A WidgetShortcut on a menu action does not compete with the window's QShortcut,
                // so the same key is not claimed twice in one window.
                action->setShortcutContext(Qt::WidgetShortcut);
            }
            const QString id = c.id;
            connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
            actions_.append({&c, action});
        }
    }
}

QWidget* MainWindow::buildCommandPage()
{
    auto* page = new QWidget;
    page->setObjectName("CommandPage");
    auto* grid = new QGridLayout(page);
    // Four groups to a row; the fifth group (at = 4) goes to row 1, column 0.
    int at = 0;
    for (const QString& group : commands_.groups(forms::CommandPage::Commands)) {
        auto* box = new QGroupBox(group, page);
        auto* layout = new QVBoxLayout(box);
        for (const forms::CommandDef& c : commands_.commands())
            if (c.page == forms::CommandPage::Commands && c.group == group)
                layout->addWidget(commandButton(c, box));
        layout->addStretch();
        grid->addWidget(box, at / 4, at % 4);
        ++at;
    }
    return page;
}

QWidget* MainWindow::buildReportPage()
{
    auto* page = new QWidget;
    page->setObjectName("ReportPage");
    auto* layout = new QHBoxLayout(page);
    auto* leftPage = new QWidget;
    leftPage->setObjectName("ReportCommands");
    auto* left = new QVBoxLayout(leftPage);
    left->setContentsMargins(0, 0, 0, 0);
    // The command column takes one share of the width and the warning list two.
    layout->addWidget(scrolled(leftPage), 1);

    auto* periodBox = new QGroupBox("بازه و افراد", leftPage);
    auto* periodLayout = new QVBoxLayout(periodBox);
    selection_ = new forms::SelectionBox(periodBox);
    periodLayout->addWidget(selection_);
    left->addWidget(periodBox);

    for (const QString& group : commands_.groups(forms::CommandPage::Reports)) {
        auto* box = new QGroupBox(group, leftPage);
        auto* grid = new QGridLayout(box);
        int at = 0;
        for (const forms::CommandDef& c : commands_.commands()) {
            if (c.page != forms::CommandPage::Reports || c.group != group)
                continue;
            // Calculations one under the other; report groups two to a row.
            const int columns = group == commands_.groups(forms::CommandPage::Reports).first() ? 1 : 2;
            grid->addWidget(commandButton(c, box), at / columns, at % columns);
            ++at;
        }
        left->addWidget(box);
    }
    left->addStretch();

    auto* warnings = new QGroupBox(" ليست هشدارها ", page);
    auto* warningsLayout = new QVBoxLayout(warnings);
    errors_ = new QListWidget(warnings);
    errors_->setObjectName("lbxError");
    errors_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    warningsLayout->addWidget(errors_);
    layout->addWidget(warnings, 2);
    return page;
}

bool MainWindow::allowed(const forms::CommandDef& command) const
{
    // A command with no right is open to every user.
    return !command.right || user_.has(*command.right);
}

void MainWindow::applyRights()
{
    const bool idle = !busy();
    // A generic lambda, so buttons and actions share the same rules through their own setters.
    // Controls are enabled only when idle, built and allowed; they are hidden only for
    // hiddenWithoutRight commands. The "soon" property marks commands that have no action yet.
    auto state = [&](const forms::CommandDef& c, QObject* control, auto setEnabled, auto setVisible) {
        const bool built = static_cast<bool>(commands_.action(c.id));
        setEnabled(idle && built && allowed(c));
        if (c.hiddenWithoutRight)
            setVisible(allowed(c));
        control->setProperty("soon", !built);
    };
    for (auto& [c, button] : buttons_) {
        state(
            *c, button, [b = button](bool on) { b->setEnabled(on); },
            [b = button](bool on) { b->setVisible(on); });
        if (!commands_.action(c->id))
            button->setToolTip(forms::kSoonHint);
    }
    for (auto& [c, action] : actions_)
        state(
            *c, action, [a = action](bool on) { a->setEnabled(on); },
            [a = action](bool on) { a->setVisible(on); });
}

bool MainWindow::runCommand(const QString& id)
{
    const forms::CommandDef* c = commands_.find(id);
    const auto action = commands_.action(id);
    // The same conditions as applyRights, checked again because shortcuts and direct callers
    // bypass disabled controls. A refusal returns false and does nothing.
    if (!c || !action || !allowed(*c) || busy())
        return false;
    action(*this);
    return true;
}

void MainWindow::establishDayLength()
{
    try {
        // On failure minutesPerDay_ keeps its earlier value and the error is shown.
        minutesPerDay_ = db::MinutesPerWorkingDay(db_);
    } catch (const UserError& e) {
        inform(QString::fromStdString(e.fullText()));
    }
}

void MainWindow::showPeriod()
{
    // Each date reads left to right inside the Persian text.
    auto date = [](const QString& text) { return QChar(0x2066) + text.trimmed() + QChar(0x2069); };
    periodLabel_->setText("دوره: از " + date(selection_->from()) + " تا " + date(selection_->to()));
}

QString MainWindow::periodFrom() const
{
    return selection_->from();
}

QString MainWindow::periodTo() const
{
    return selection_->to();
}

void MainWindow::setPeriod(const QString& from, const QString& to)
{
    selection_->fromBox()->setMaskedText(from);
    selection_->toBox()->setMaskedText(to);
}

calc::PersonScope MainWindow::scope() const
{
    return selection_->scope();
}

calc::WorkSelection MainWindow::workSelection()
{
    return selection_->resolve(db_);
}

void MainWindow::inform(const QString& text)
{
    // Every message is recorded in shownMessages, even in quiet mode.
    shownMessages << text;
    if (!quietMessages)
        QMessageBox::information(this, forms::kAppTitle, text);
}

bool MainWindow::confirm(const QString& text)
{
    shownMessages << text;
    // In quiet mode the preset quietAnswer stands in for the user's choice; otherwise No is the
    // default button.
    if (quietMessages)
        return quietAnswer;
    return QMessageBox::question(
               this, forms::kAppTitle, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void MainWindow::setWarnings(const QStringList& lines)
{
    errors_->clear();
    errors_->addItems(lines);
}

bool MainWindow::busy() const
{
    return job_ && job_->running();
}

void MainWindow::runJob(const QString& title, shell::BackgroundJob::Work work)
{
    // A second job is ignored while one runs. The previous, finished job is deleted only when a
    // new one starts.
    if (busy())
        return;
    delete job_;
    job_ = new shell::BackgroundJob(endpoint_, std::move(work), this);
    progress_->setValue(0);
    progress_->setFormat(title + " %p%");
    progress_->show();
    stop_->show();
    connect(job_, &shell::BackgroundJob::progressed, this, [this](int percent, const QString& status) {
        progress_->setValue(percent);
        progress_->setToolTip(status);
    });
    // Hides the progress bar, re-enables controls, shows any error and then emits jobFinished. An
    // empty error means success.
    connect(job_, &shell::BackgroundJob::finished, this, [this](const QString& error) {
        progress_->hide();
        stop_->hide();
        applyRights();
        if (!error.isEmpty())
            inform(error);
        emit jobFinished(error);
    });
    job_->start();
    // Called after start so the controls are disabled while the job runs.
    applyRights();
}

void MainWindow::stopProcess()
{
    if (job_)
        job_->requestStop();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Clicking the progress bar stops the job; the event still goes on to the base filter.
    if (watched == progress_ && event->type() == QEvent::MouseButtonPress)
        stopProcess();
    return QMainWindow::eventFilter(watched, event);
}

QMdiSubWindow* MainWindow::showInArea(QWidget* window)
{
    QMdiSubWindow* sub = area_->addSubWindow(window);
    // Both the sub-window and its widget delete themselves on close, and the widget's destruction
    // closes the tab.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes itself (saved and done) takes its tab with it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &QWidget::destroyed, sub, &QMdiSubWindow::close);
    window->show();
    sub->showMaximized();
    area_->setActiveSubWindow(sub);
    return sub;
}

void MainWindow::showPage(forms::CommandPage page)
{
    area_->setActiveSubWindow(page == forms::CommandPage::Reports ? reportPage_ : commandPage_);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The area makes a page current only once it shows: the command page first.
    if (!shownOnce_) {
        shownOnce_ = true;
        area_->setActiveSubWindow(commandPage_);
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The period is saved before the job is stopped and before the registry's closing steps run,
    // each of which receives this window.
    shell::RememberedPeriod period;
    period.from = selection_->from();
    period.to = selection_->to();
    period.save();
    stopProcess();
    for (const auto& step : commands_.closingSteps())
        step(*this);
    QMainWindow::closeEvent(event);
}

void MainWindow::withDatabaseClosed(const std::function<void()>& work)
{
    // Throws UserError rather than close the connection under a running job.
    if (busy())
        throw UserError("تا پايان عمليات در حال اجرا صبر کنيد");
    // The windows of the work area read through the connection: they go first.
    for (QMdiSubWindow* sub : area_->subWindowList())
        if (sub != commandPage_ && sub != reportPage_)
            delete sub;
    {
        // Moving db_ into a local that goes out of scope at the brace closes the connection before
        // work runs.
        db::Database closed = std::move(db_);
    }
    std::exception_ptr failure;
    // Any exception from work is held until the database has been reopened and the lists refilled,
    // and is rethrown only after that.
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    db_ = db::Database::open(endpoint_);
    establishDayLength();
    selection_->fillLists(db_);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qelvan::desktop
