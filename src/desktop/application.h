#pragma once

#include <QString>

namespace qelvan::desktop {

class LoginDialog;

// Logs in without the window, with the name and the first line of the
// password file (for automation). Throws UserError when refused.
void LogInQuietly(LoginDialog& login, const QString& name, const QString& passwordFile);

// The desktop program: login, then the main window. Options: --db CONNSTR;
// --login NAME --password-file F (log in without the window, for automation).
int RunDesktop(int argc, char* argv[]);

} // namespace qelvan::desktop
