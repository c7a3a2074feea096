#pragma once

#include <QString>

namespace qelvan::shell::ui {
class CommandHost;
class CommandRegistry;
} // namespace qelvan::shell::ui

namespace qelvan::backup::ui {

// Backup, restore and the automatic-backup setting of the support group, and
// the automatic backup when the main window closes.
void RegisterBackupCommands(shell::ui::CommandRegistry& registry);

// The jobs behind the commands, without their file dialogs (for tests).
void BackupTo(shell::ui::CommandHost& host, const QString& file);
void RestoreFrom(shell::ui::CommandHost& host, const QString& file);
void BackupOnClosing(shell::ui::CommandHost& host);

} // namespace qelvan::backup::ui
