#pragma once

#include <QWidget>

class QLineEdit;

namespace qelvan::punches::ui {

// The two marker cards of this user (TFormCardDef): "تاييد" pads each to
// eight characters, keeps them in the user's settings, where the import
// windows opened later read them, and closes; "انصراف" closes.
class MarkerCardsWindow : public QWidget {
    Q_OBJECT

public:
    explicit MarkerCardsWindow(QWidget* parent = nullptr);

    QLineEdit* leaveCard() const { return leave_; }
    QLineEdit* missionCard() const { return mission_; }
    void accept();

private:
    QLineEdit* leave_ = nullptr;
    QLineEdit* mission_ = nullptr;
};

} // namespace qelvan::punches::ui
