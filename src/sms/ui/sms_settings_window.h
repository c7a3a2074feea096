#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qelvan::db {
class Database;
}

namespace qelvan::sms::ui {

// The SMS settings: the SMSConfig row (account, header and footer lines, the
// totals a summary holds) and where the provider's service answers. The
// provider's password is shown masked; an address the password would travel
// over in clear (http://) shows a warning under it.
class SmsSettingsWindow : public QDialog {
    Q_OBJECT

public:
    explicit SmsSettingsWindow(db::Database& db, QWidget* parent = nullptr);
    void accept() override;

    QLineEdit* password() const { return password_; }
    QLineEdit* endpoint() const { return endpoint_; }
    QLabel* plainHttpWarning() const { return plainHttp_; }

private:
    db::Database& db_;
    QCheckBox* enabled_ = nullptr;
    QLineEdit* userName_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* domain_ = nullptr;
    QLineEdit* endpoint_ = nullptr;
    QLineEdit* namespace_ = nullptr;
    QLabel* plainHttp_ = nullptr;
    QLineEdit* title1_ = nullptr;
    QLineEdit* title2_ = nullptr;
    QLineEdit* footer1_ = nullptr;
    QLineEdit* footer2_ = nullptr;
    QList<QCheckBox*> totals_;
};

} // namespace qelvan::sms::ui
