#pragma once

class QApplication;

namespace qelvan::shell::ui {

// Names, title, right-to-left layout, a Persian font and the hint time.
void SetUpApplication(QApplication& app);

// The desktop program: login, then the main window. Options: --db CONNSTR;
// --login NAME --password-file F (log in without the window, for automation);
// --screenshots DIR (save a picture of every window and quit).
int RunDesktop(int argc, char* argv[]);

} // namespace qelvan::shell::ui
