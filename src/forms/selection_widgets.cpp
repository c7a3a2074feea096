/*
 * SelectionBox gathers a Jalali date range and a person scope: everyone, one person or one group,
 * with each list enabled only while its radio button is on. FilterDialog wraps the box, fills it
 * through prepare and records whether it was cancelled. DateDialog asks for one date and keeps OK
 * from closing until calc::ParseDay accepts it. FillPersons and FillGroups load the combo lists
 * with each row's id as item data, which scope reads back.
 */
#include "forms/selection_widgets.h"

#include "core/user_error.h"
#include "db/database.h"
#include "forms/jalali_date_edit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace qelvan::forms {

SelectionBox::SelectionBox(QWidget* parent)
    : QWidget(parent)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    from_ = new JalaliDateEdit(this);
    from_->setObjectName("txtFromDate");
    to_ = new JalaliDateEdit(this);
    to_->setObjectName("txtToDate");
    form->addRow("از تاريخ:", from_);
    form->addRow("تا تاريخ:", to_);
    all_ = new QRadioButton("براي همه افراد", this);
    all_->setObjectName("rbtnAllPersons");
    person_ = new QRadioButton("براي يک شخص:", this);
    person_->setObjectName("rbtnThisPerson");
    group_ = new QRadioButton("براي يک گروه:", this);
    group_->setObjectName("rbtnThisGroup");
    persons_ = new QComboBox(this);
    persons_->setObjectName("cxLookupComboBoxPerson");
    persons_->setMinimumWidth(260);
    groups_ = new QComboBox(this);
    groups_->setObjectName("cxLookupComboBoxGroups");
    form->addRow(all_);
    form->addRow(person_, persons_);
    form->addRow(group_, groups_);
    all_->setChecked(true);
    for (QRadioButton* r : {all_, person_, group_})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Only the button turned on calls scopeChanged, so one switch runs it once, not twice.
            if (on)
                scopeChanged();
        });
    // Sets the starting enabled states, with everyone chosen.
    scopeChanged();
}

void SelectionBox::scopeChanged()
{
    persons_->setEnabled(person_->isChecked());
    groups_->setEnabled(group_->isChecked());
    // Switching clears both choices, so a person picked before changing to group is not kept.
    persons_->setCurrentIndex(-1);
    groups_->setCurrentIndex(-1);
}

void SelectionBox::fillLists(db::Database& db)
{
    FillPersons(db, persons_);
    FillGroups(db, groups_);
}

QString SelectionBox::from() const
{
    return from_->maskedText();
}

QString SelectionBox::to() const
{
    return to_->maskedText();
}

calc::PersonScope SelectionBox::scope() const
{
    // A person or group button with nothing chosen in its list falls back to everyone.
    if (person_->isChecked() && persons_->currentIndex() >= 0)
        return calc::PersonScope::person(persons_->currentData().toInt());
    if (group_->isChecked() && groups_->currentIndex() >= 0)
        return calc::PersonScope::group(groups_->currentData().toInt());
    return calc::PersonScope::everyone();
}

calc::WorkSelection SelectionBox::resolve(db::Database& db) const
{
    return calc::ResolveSelection(db, from(), to(), scope());
}

FilterDialog::FilterDialog(db::Database& db, QWidget* parent)
    : QDialog(parent)
    , db_(db)
{
    setObjectName("TFFilter");
    setWindowTitle("انتخاب بازه و افراد");
    auto* layout = new QVBoxLayout(this);
    box_ = new SelectionBox(this);
    layout->addWidget(box_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("تاييد");
    buttons->button(QDialogButtonBox::Cancel)->setText("انصراف");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        cancelled_ = false;
        QDialog::accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        cancelled_ = true;
        QDialog::reject();
    });
}

// Sets the range and refills both lists; the fill clears any earlier person or group choice.
void FilterDialog::prepare(const QString& from, const QString& to)
{
    box_->fromBox()->setMaskedText(from);
    box_->toBox()->setMaskedText(to);
    box_->fillLists(db_);
}

DateDialog::DateDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("TFgetdate");
    setWindowTitle("محاسبات باقيمانده مرخصي");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    to_ = new JalaliDateEdit(this);
    form->addRow("تا تاريخ:", to_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("تاييد");
    buttons->button(QDialogButtonBox::Cancel)->setText("انصراف");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        try {
            // Called only to check the date; a UserError shows its message and keeps the dialog
            // open.
            calc::ParseDay(date());
        } catch (const UserError& e) {
            QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.message()));
            return;
        }
        QDialog::accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString DateDialog::date() const
{
    return to_->maskedText();
}

void FillPersons(db::Database& db, QComboBox* box)
{
    box->clear();
    QSqlQuery q = db.prepare(
        "SELECT PERSONELSID, PERSONELSFIRSTNAME, PERSONELSLASTNAMES, PERSONELSCODE FROM IOPERSONELS "
        "ORDER BY PERSONELSLASTNAMES, PERSONELSFIRSTNAME");
    db::Database::run(q);
    while (q.next())
        box->addItem(
            q.value(1).toString() + " " + q.value(2).toString() + "  (" + q.value(3).toString() + ")",
            q.value(0));
    // Leaves no entry selected after filling, so scope falls back to everyone until one is picked.
    box->setCurrentIndex(-1);
}

void FillGroups(db::Database& db, QComboBox* box)
{
    box->clear();
    QSqlQuery q = db.prepare("SELECT GROUPSID, GROUPSCODE, GROUPSNAME FROM IOGROUPS ORDER BY GROUPSNAME");
    db::Database::run(q);
    while (q.next())
        box->addItem(q.value(2).toString() + "  (" + q.value(1).toString() + ")", q.value(0));
    box->setCurrentIndex(-1);
}

} // namespace qelvan::forms
