/*
 * Builds the window that edits the leave and mission marker cards. The constructor fills two line
 * edits from ReadMarkerCards. accept trims each entry and passes it through NormaliseCard, then
 * WriteMarkerCards stores both and the window closes. The cancel button only closes, so it writes
 * nothing.
 */
#include "punches/ui/marker_cards_window.h"

#include "punches/marker_cards.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qelvan::punches::ui {

MarkerCardsWindow::MarkerCardsWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("TFormCardDef");
    setWindowTitle("تعربف کارت مرخصي و ماموريت");
    setLayoutDirection(Qt::RightToLeft);
    // With WA_DeleteOnClose, both accept and cancel end by destroying the window, so no state
    // survives between openings and each opening rereads the stored cards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const MarkerCards cards = ReadMarkerCards();
    leave_ = new QLineEdit(QString::fromStdString(cards.leave), this);
    leave_->setObjectName("edtLeaveCard");
    mission_ = new QLineEdit(QString::fromStdString(cards.mission), this);
    mission_->setObjectName("edtMissionCard");
    // Card codes are left-to-right text of at most 20 characters, even inside this right-to-left
    // window.
    for (QLineEdit* box : {leave_, mission_}) {
        box->setLayoutDirection(Qt::LeftToRight);
        box->setMaxLength(20);
        box->setMaximumWidth(160);
    }
    form->addRow("کارت مرخصي:", leave_);
    form->addRow("کارت ماموريت:", mission_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("تاييد", this);
    ok->setObjectName("btnOk");
    auto* cancel = new QPushButton("انصراف", this);
    cancel->setObjectName("btnCancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->addStretch();
    connect(ok, &QPushButton::clicked, this, &MarkerCardsWindow::accept);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void MarkerCardsWindow::accept()
{
    // Trimming happens before NormaliseCard, so spaces typed around a card never reach the stored
    // value.
    WriteMarkerCards(QString::fromStdString(NormaliseCard(leave_->text().trimmed().toStdString())),
        QString::fromStdString(NormaliseCard(mission_->text().trimmed().toStdString())));
    close();
}

} // namespace qelvan::punches::ui
