/*
 * Shows and edits the automatic-backup setting. A checkbox starts from the stored setting, and a
 * selectable label shows the folder the backup goes to. Only the OK path writes the checkbox back,
 * so Cancel or closing the window leaves the stored setting unchanged.
 */
#include "backup/ui/auto_backup_dialog.h"

#include "backup/backup.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qelvan::backup::ui {

AutoBackupDialog::AutoBackupDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("TFAutoBackup");
    setWindowTitle("پشتيباني خودکار");
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    enabled_ = new QCheckBox("فعال", this);
    enabled_->setObjectName("chkActive");
    // The checkbox is read from the stored setting each time the dialog is built, so it never
    // shows a stale choice.
    enabled_->setChecked(AutomaticBackupEnabled());
    auto* where = new QLabel(
        "هنگام خروج از برنامه يک نسخه پشتيبان در اين پوشه ذخيره مي شود:\n" + AutomaticBackupFolder(), this);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(enabled_);
    layout->addWidget(where);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("تاييد");
    buttons->button(QDialogButtonBox::Cancel)->setText("انصراف");
    layout->addWidget(buttons);
    // This connects to the override rather than QDialog::accept, so OK saves the setting before
    // the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &AutoBackupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(420, 150);
}

void AutoBackupDialog::accept()
{
    // The setting is saved before the base accept, so by the time exec returns Accepted the new
    // value is already stored.
    SetAutomaticBackupEnabled(enabled_->isChecked());
    QDialog::accept();
}

} // namespace qelvan::backup::ui
