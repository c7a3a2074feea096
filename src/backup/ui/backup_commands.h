#pragma once

#include <QString>

namespace qelvan::forms {
class CommandHost;
class CommandRegistry;
} // namespace qelvan::forms

namespace qelvan::backup::ui {

// Backup, restore and the automatic-backup setting of the support group, and
// the automatic backup when the main window closes.
void RegisterBackupCommands(forms::CommandRegistry& registry);

// The jobs behind the commands, without their file dialogs (for tests).
void BackupTo(forms::CommandHost& host, const QString& file);
void RestoreFrom(forms::CommandHost& host, const QString& file);
void BackupOnClosing(forms::CommandHost& host);

} // namespace qelvan::backup::ui
