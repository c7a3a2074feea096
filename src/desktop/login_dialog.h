#pragma once

#include "db/endpoint.h"
#include "db/users.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qelvan::desktop {

// The login window (TFLogin2): connects to the database of the connection
// string (creating it when missing), checks the user and remembers the name
// (and, where the system keeps secrets, the password) on request.
class LoginDialog : public QDialog {
    Q_OBJECT

public:
    // `commandLineDb` is --db of the command line, or empty.
    explicit LoginDialog(const QString& commandLineDb, QWidget* parent = nullptr);

    // After a successful Enter.
    const db::Endpoint& endpoint() const { return endpoint_; }
    const db::AppUser& user() const { return user_; }

    // Enter: true on success. Failures are shown (or kept in lastMessage).
    bool enter();
    QString lastMessage() const { return lastMessage_; }
    bool quietMessages = false;

    QLineEdit* userName() const { return userName_; }
    QLineEdit* password() const { return password_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void loadRemembered();
    void storeRemembered();
    void fail(const QString& text);
    bool embeddedWithoutUsers() const;

    QString commandLineDb_;
    QLineEdit* userName_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QLabel* hint_ = nullptr;
    db::Endpoint endpoint_;
    db::AppUser user_;
    QString lastMessage_;
};

inline constexpr const char* kNoUserHint
    = "بانک اطلاعاتي هنوز کاربري ندارد: با خالي گذاشتن نام و رمز، \"ورود\" را بزنيد تا راهنماي شروع کار "
      "(سازمان، مدير برنامه، تقويم و شيفت) باز شود.";
inline constexpr const char* kStartedMessage = "راه اندازي انجام شد و با نام مدير برنامه وارد شديد.";

// The remembered password in the system's secret store, when there is one.
QString ReadStoredPassword(const QString& userName);
void StorePassword(const QString& userName, const QString& password);
void ForgetPassword(const QString& userName);

} // namespace qelvan::desktop
