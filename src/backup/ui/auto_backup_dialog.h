#pragma once

#include <QDialog>

class QCheckBox;

namespace qelvan::backup::ui {

// The automatic-backup setting (TFAutoBackup): whether closing the program
// backs the database up.
class AutoBackupDialog : public QDialog {
    Q_OBJECT

public:
    explicit AutoBackupDialog(QWidget* parent = nullptr);
    QCheckBox* enabled() const { return enabled_; }
    void accept() override;

private:
    QCheckBox* enabled_ = nullptr;
};

} // namespace qelvan::backup::ui
