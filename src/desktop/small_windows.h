#pragma once

#include "db/endpoint.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace qelvan::db {
class Database;
}

namespace qelvan::forms {
class JalaliDateEdit;
}

namespace qelvan::desktop {

inline constexpr const char* kWaitText = "لطفاً صبر نماييد...";

// The wait window: shown while connecting or running a long command.
class WaitWindow : public QDialog {
    Q_OBJECT

public:
    explicit WaitWindow(QWidget* parent = nullptr);
};

// Database settings: the embedded file or a PostgreSQL server; writes DBpath.txt.
class DbSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit DbSettingsDialog(const QString& current, QWidget* parent = nullptr);
    QString connectionString() const;

private:
    void accept() override;

    QRadioButton* embedded_ = nullptr;
    QRadioButton* server_ = nullptr;
    QLineEdit* file_ = nullptr;
    QLineEdit* host_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLineEdit* catalog_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QString writtenTo_;
};

} // namespace qelvan::desktop
