/*
 * Guides a first start through pages for the organisation, an optional administrator, day length,
 * work week, calendar year, default shift and sample data. Any page but the administrator's can be
 * skipped. skipped_ records the skipped pages, and plan() leaves their settings out of the
 * StartPlan. validateCurrentPage checks the clock fields and the administrator's name and
 * passwords, and shows errors in a label under each page. accept() writes the administrator and
 * the plan in one transaction, then builds the current Jalali month's sample through GenerateDemo;
 * skipping_ lets next() and accept() pass without validating again.
 */
#include "desktop/first_start_guide.h"

#include "calendar/jalali_day_number.h"
#include "core/clock_time.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/users.h"
#include "demo/demo_data.h"
#include "masterdata/official_holidays.h"
#include "masterdata/users.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWizardPage>

#include <cmath>

namespace qelvan::desktop {

namespace {

QWizardPage* makePage(QWizard* wizard, const QString& title, const QString& text)
{
    auto* p = new QWizardPage(wizard);
    p->setTitle(title);
    p->setSubTitle(text);
    return p;
}

// The mask takes two digits, a colon and two digits. When a page is left, the text is still parsed
// by ReadDurationMinutes.
QLineEdit* clockBox(const QString& value, QWidget* parent)
{
    auto* box = new QLineEdit(value, parent);
    box->setInputMask("99:99;_");
    box->setLayoutDirection(Qt::LeftToRight);
    box->setMaximumWidth(90);
    return box;
}

int thisJalaliYear()
{
    // TodayDayNumber may carry the time of day as a fraction; flooring gives the whole day before
    // it is decoded.
    return DecodeJalaliDay(static_cast<int32_t>(std::floor(TodayDayNumber()))).year;
}

} // namespace

// adminName_, password_ and repeat_ are created only with withAdministrator. Otherwise they stay
// null, and adminName(), adminPassword() and accept() test for that.
FirstStartGuide::FirstStartGuide(db::Database& db, bool withAdministrator, QWidget* parent)
    : QWizard(parent)
    , db_(db)
{
    setObjectName("FirstStartGuide");
    setWindowTitle("راهنماي شروع کار");
    setLayoutDirection(Qt::RightToLeft);
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::HaveCustomButton1);
    setOption(QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::NextButton, "بعدي");
    setButtonText(QWizard::BackButton, "قبلي");
    setButtonText(QWizard::FinishButton, "پايان");
    setButtonText(QWizard::CancelButton, "انصراف");
    setButtonText(QWizard::CustomButton1, "از اين مرحله بگذر");
    button(QWizard::CustomButton1)->setObjectName("btnSkipPage");
    // The custom button skips the current page; see skipPage.
    connect(this, &QWizard::customButtonClicked, this, [this] { skipPage(); });

    {
        QWizardPage* p = makePage(this, "مشخصات سازمان", "نام سازمان در سربرگ گزارش ها و فيش ها مي آيد.");
        auto* form = new QFormLayout(p);
        organisation_ = new QLineEdit(p);
        organisation_->setObjectName("edtOrganisation");
        form->addRow("نام سازمان:", organisation_);
        auto* logoRow = new QHBoxLayout;
        auto* choose = new QPushButton("انتخاب آرم...", p);
        choose->setObjectName("btnLogo");
        logoLabel_ = new QLabel("بدون آرم", p);
        logoRow->addWidget(choose);
        logoRow->addWidget(logoLabel_, 1);
        form->addRow("آرم:", logoRow);
        connect(choose, &QPushButton::clicked, this, &FirstStartGuide::chooseLogo);
        setPage(Organisation, p);
    }
    if (withAdministrator) {
        QWizardPage* p = makePage(this, "مدير برنامه",
            "بانک اطلاعاتي هنوز کاربري ندارد. مدير برنامه همه دسترسي ها را دارد و کاربران ديگر را تعريف مي "
            "کند.");
        auto* form = new QFormLayout(p);
        adminName_ = new QLineEdit("admin", p);
        adminName_->setObjectName("edtAdminName");
        password_ = new QLineEdit(p);
        password_->setObjectName("edtAdminPassword");
        password_->setEchoMode(QLineEdit::Password);
        repeat_ = new QLineEdit(p);
        repeat_->setObjectName("edtAdminRepeat");
        repeat_->setEchoMode(QLineEdit::Password);
        form->addRow("نام کاربري:", adminName_);
        form->addRow("رمز عبور:", password_);
        form->addRow("تکرار رمز عبور:", repeat_);
        setPage(Administrator, p);
    }
    {
        QWizardPage* p = makePage(this, "طول روز کاري",
            "ساعت کار يک روز کامل: کارکرد روزانه، مرخصي روزانه و گزارش ها با آن حساب مي شوند.");
        auto* form = new QFormLayout(p);
        dayLength_ = clockBox("08:00", p);
        dayLength_->setObjectName("edtDayLength");
        form->addRow("طول روز کاري:", dayLength_);
        setPage(DayLength, p);
    }
    {
        QWizardPage* p = makePage(this, "هفته کاري", "روزهاي تعطيل هفته در تقويم و محاسبه کارکرد.");
        auto* layout = new QVBoxLayout(p);
        friday_ = new QCheckBox("جمعه تعطيل است", p);
        friday_->setObjectName("chbxFriday");
        friday_->setChecked(true);
        layout->addWidget(friday_);
        layout->addWidget(new QLabel("پنجشنبه:", p));
        thursdayHalf_ = new QRadioButton("نيم روز", p);
        thursdayHalf_->setObjectName("rbtnThursdayHalf");
        thursdayFull_ = new QRadioButton("تمام روز کاري", p);
        thursdayFull_->setObjectName("rbtnThursdayFull");
        thursdayHoliday_ = new QRadioButton("تعطيل", p);
        thursdayHoliday_->setObjectName("rbtnThursdayHoliday");
        thursdayHalf_->setChecked(true);
        for (QRadioButton* r : {thursdayHalf_, thursdayFull_, thursdayHoliday_})
            layout->addWidget(r);
        layout->addStretch();
        setPage(Week, p);
    }
    {
        QWizardPage* p = makePage(this, "تقويم سال",
            "تقويم سال با جمعه ها، پنجشنبه ها و تعطيلات رسمي ساخته مي شود. تاريخ تعطيلات قمري تخميني است: "
            "در نماي ماه تقويم با رنگ خود ديده مي شوند تا آنها را تاييد يا جابجا کنيد.");
        auto* layout = new QVBoxLayout(p);
        auto* form = new QFormLayout;
        year_ = new QSpinBox(p);
        year_->setObjectName("spnYear");
        year_->setRange(1350, 1500);
        year_->setValue(thisJalaliYear());
        form->addRow("سال:", year_);
        layout->addLayout(form);
        holidays_ = new QListWidget(p);
        holidays_->setObjectName("lstHolidays");
        layout->addWidget(holidays_);
        // Each change of year refills the holiday list for that year.
        connect(year_, &QSpinBox::valueChanged, this, &FirstStartGuide::showHolidays);
        setPage(Calendar, p);
    }
    {
        QWizardPage* p = makePage(this, "شيفت پيش فرض",
            "شيفت اداري با ساعت ورود و خروج روزهاي عادي و پنجشنبه؛ شيفت هاي ديگر را بعدا در \"شيفت\" "
            "تعريف کنيد.");
        auto* form = new QFormLayout(p);
        shiftFrom_ = clockBox("08:00", p);
        shiftFrom_->setObjectName("edtShiftFrom");
        shiftTo_ = clockBox("16:00", p);
        shiftTo_->setObjectName("edtShiftTo");
        thursdayTo_ = clockBox("12:00", p);
        thursdayTo_->setObjectName("edtThursdayTo");
        form->addRow("ساعت ورود:", shiftFrom_);
        form->addRow("ساعت خروج:", shiftTo_);
        form->addRow("ساعت خروج پنجشنبه نيم روز:", thursdayTo_);
        setPage(Shift, p);
    }
    {
        QWizardPage* p = makePage(this, "داده نمونه",
            "براي آشنايي با برنامه مي توانيد کارمندان، شيفت ها و ترددهاي نمونه يک ماه را بسازيد. سازمان "
            "نمونه "
            "شيفت هاي خود را دارد و شيفت پيش فرض ساخته نمي شود.");
        auto* layout = new QVBoxLayout(p);
        sample_ = new QCheckBox("ساخت داده نمونه (کارمندان، شيفت ها و ترددهاي ماه جاري)", p);
        sample_->setObjectName("chbxSample");
        employees_ = new QSpinBox(p);
        employees_->setObjectName("spnEmployees");
        employees_->setRange(5, 2000);
        employees_->setValue(50);
        employees_->setEnabled(false);
        // The employee count can be edited only while the sample box is checked.
        connect(sample_, &QCheckBox::toggled, employees_, &QWidget::setEnabled);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("تعداد کارمندان نمونه:", p));
        row->addWidget(employees_);
        row->addStretch();
        layout->addWidget(sample_);
        layout->addLayout(row);
        layout->addStretch();
        setPage(Sample, p);
    }
    // The error line sits under every page.
    for (int id : pageIds())
        if (auto* layout = page(id)->layout()) {
            auto* under = new QLabel(page(id));
            under->setObjectName("lblPageError");
            under->setStyleSheet("color: #b00020");
            under->setWordWrap(true);
            if (auto* box = qobject_cast<QBoxLayout*>(layout))
                box->addWidget(under);
            else if (auto* form = qobject_cast<QFormLayout*>(layout))
                form->addRow(under);
        }
    resize(640, 480);
}

QString FirstStartGuide::adminName() const
{
    // Empty when the guide has no administrator page.
    return adminName_ ? adminName_->text().trimmed() : QString();
}

QString FirstStartGuide::adminPassword() const
{
    return password_ ? password_->text() : QString();
}

void FirstStartGuide::showError(const QString& text)
{
    // Without a current page or its label, the text is dropped.
    if (auto* label = currentPage() ? currentPage()->findChild<QLabel*>("lblPageError") : nullptr)
        label->setText(text);
}

void FirstStartGuide::initializePage(int id)
{
    QWizard::initializePage(id);
    // The administrator is the one page a first start cannot do without.
    button(QWizard::CustomButton1)->setEnabled(id != Administrator);
    if (id == Calendar)
        showHolidays();
}

void FirstStartGuide::showHolidays()
{
    holidays_->clear();
    try {
        // On a UserError the list keeps the entries added before the error, and the message shows
        // under the page.
        for (const masterdata::OfficialHoliday& h : masterdata::OfficialHolidays(year_->value()))
            holidays_->addItem(QString::fromStdString(DayNumberToJalali(h.day)) + "  " + h.name
                + (h.estimated ? "  (قمري، تخميني)" : ""));
    } catch (const UserError& e) {
        showError(QString::fromStdString(e.message()));
    }
}

void FirstStartGuide::chooseLogo()
{
    const QString path
        = QFileDialog::getOpenFileName(this, "انتخاب آرم", QString(), "تصوير (*.png *.jpg *.jpeg *.bmp)");
    if (path.isEmpty())
        return;
    QFile file(path);
    // A file that cannot be opened or is larger than 2 * 1024 * 1024 = 2097152 bytes is refused,
    // and any logo chosen before is kept.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 2 * 1024 * 1024) {
        showError("فايل آرم خوانده نشد يا بزرگتر از 2 مگابايت است");
        return;
    }
    // The whole file is held as bytes for plan(); its image format is not checked here.
    logo_ = file.readAll();
    logoLabel_->setText(QFileInfo(path).fileName());
}

void FirstStartGuide::skipPage()
{
    if (currentId() == Administrator)
        return;
    // The page is recorded as skipped. On the last page the guide finishes through accept(), which
    // does not validate a skipped page. Otherwise skipping_ lets the validateCurrentPage call
    // inside QWizard::next pass.
    skipped_.insert(currentId());
    showError(QString());
    if (nextId() == -1) {
        accept();
        return;
    }
    skipping_ = true;
    QWizard::next();
    skipping_ = false;
}

bool FirstStartGuide::validateCurrentPage()
{
    showError(QString());
    const int id = currentId();
    // While skipping, the page is neither checked nor removed from skipped_.
    if (skipping_)
        return true;
    skipped_.remove(id); // pressing "بعدي" takes the page
    auto clockOk
        = [](QLineEdit* box) { return ReadDurationMinutes(box->text().trimmed().toStdString()).has_value(); };
    if (id == Administrator) {
        if (adminName().isEmpty()) {
            showError("نام کاربري را وارد کنيد");
            return false;
        }
        // The two password boxes must match exactly, spaces included, while the name is checked
        // after trimming.
        if (password_->text() != repeat_->text()) {
            showError("رمز عبور مجدد صحيح نمي باشد");
            return false;
        }
    }
    if (id == DayLength && !clockOk(dayLength_)) {
        showError("طول روز کاري را به صورت ساعت و دقيقه (HH:mm) وارد کنيد");
        return false;
    }
    if (id == Shift && !(clockOk(shiftFrom_) && clockOk(shiftTo_) && clockOk(thursdayTo_))) {
        showError("ساعت ها را به صورت ساعت و دقيقه (HH:mm) وارد کنيد");
        return false;
    }
    return true;
}

bool FirstStartGuide::sampleChosen() const
{
    // A skipped sample page means no sample data, even if the box was checked before the page was
    // skipped.
    return !skipped(Sample) && sample_->isChecked();
}

masterdata::StartPlan FirstStartGuide::plan() const
{
    masterdata::StartPlan plan;
    // A blank organisation name leaves plan.organisation unset, and no chosen logo leaves
    // plan.logo unset.
    if (!skipped(Organisation)) {
        if (!organisation_->text().trimmed().isEmpty())
            plan.organisation = organisation_->text().trimmed();
        if (!logo_.isEmpty())
            plan.logo = logo_;
    }
    if (!skipped(DayLength))
        plan.dayLength = dayLength_->text().trimmed();
    if (!skipped(Week)) {
        plan.setWeek = true;
        plan.fridayHoliday = friday_->isChecked();
        // Holiday is checked first, then Full; when neither is checked, the rule is Half.
        plan.thursday = thursdayHoliday_->isChecked() ? masterdata::ThursdayRule::Holiday
            : thursdayFull_->isChecked()              ? masterdata::ThursdayRule::Full
                                                      : masterdata::ThursdayRule::Half;
    }
    if (!skipped(Calendar))
        plan.calendarYear = year_->value();
    // The sample organisation brings its own shifts.
    if (!skipped(Shift) && !(sampleChosen()))
        plan.shift = masterdata::DefaultShift{
            shiftFrom_->text().trimmed(), shiftTo_->text().trimmed(), thursdayTo_->text().trimmed()};
    return plan;
}

void FirstStartGuide::accept()
{
    // A page reached by skipping is not checked. Otherwise Finish runs the same checks as the Next
    // button.
    if (!skipped_.contains(currentId()) && !validateCurrentPage())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        {
            // The administrator and the plan are committed together, before the sample.
            // GenerateDemo opens its own transaction and refuses a database that already holds
            // employees. If it fails, the plan stays written and the guide stays open with the
            // error.
            db::Transaction tx(db_);
            if (adminName_)
                masterdata::AddUser(db_, adminName(), adminPassword(), *db::ParseRights("all"));
            done_ = masterdata::ApplyStartPlan(db_, plan());
            tx.commit();
        }
        if (sampleChosen()) {
            demo::DemoOptions o;
            o.employees = employees_->value();
            // The sample covers the current Jalali month, from its first day to its last, as given
            // by JalaliMonthLength.
            const JalaliDate today = DecodeJalaliDay(static_cast<int32_t>(std::floor(TodayDayNumber())));
            o.firstDay = *EncodeJalaliDay(today.year, today.month, 1);
            o.lastDay = *EncodeJalaliDay(today.year, today.month, JalaliMonthLength(today.year, today.month));
            const demo::DemoSummary made = demo::GenerateDemo(db_, o);
            // done_ gets a line with the sample's employee count, after the lines ApplyStartPlan
            // returned.
            done_ << QString("داده نمونه: %1 کارمند").arg(made.employees);
        }
    } catch (const UserError& e) {
        // The cursor is restored on both paths. On an error the guide stays open on the current
        // page, showing the text.
        QApplication::restoreOverrideCursor();
        showError(QString::fromStdString(e.fullText()));
        return;
    }
    QApplication::restoreOverrideCursor();
    skipping_ = true; // the page is validated (or skipped) already
    QWizard::accept();
    // Cleared once the guide has closed, so validation works normally if the guide is used again.
    skipping_ = false;
}

} // namespace qelvan::desktop
