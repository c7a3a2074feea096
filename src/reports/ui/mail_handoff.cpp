/*
 * Finds how to pass a finished report file to the user's mail program, and starts it.
 * FindMailHandOff fills either the program path or a Persian reason why there is none. HandToMail
 * gives back that reason without trying to start anything.
 */
#include "reports/ui/mail_handoff.h"

#include <QProcess>
#include <QStandardPaths>

namespace qelvan::reports::ui {

MailHandOff FindMailHandOff()
{
    MailHandOff handOff;
#if defined(Q_OS_WIN)
    handOff.unavailable = "در ويندوز فرستادن فايل پيوست به برنامه ايميل پشتيباني نمي شود؛ گزارش را به صورت "
                          "PDF ذخيره کنيد و خودتان پيوست کنيد";
#else
    // Looked up on the PATH; an empty result leaves program empty, so available() is false and the
    // reason below is given.
    handOff.program = QStandardPaths::findExecutable("xdg-email");
    if (handOff.program.isEmpty())
        handOff.unavailable = "برنامه xdg-email (بسته xdg-utils) روي اين رايانه نيست؛ گزارش را به صورت PDF "
                              "ذخيره کنيد و خودتان پيوست کنيد";
#endif
    return handOff;
}

bool HandToMail(const MailHandOff& handOff, const QString& subject, const QString& file, QString* error)
{
    if (!handOff.available()) {
        if (error)
            *error = handOff.unavailable;
        return false;
    }
    // The mail program outlives the call: it is started on its own.
    if (!QProcess::startDetached(handOff.program, {"--utf8", "--subject", subject, "--attach", file})) {
        if (error)
            *error = "برنامه ايميل اجرا نشد: " + handOff.program;
        return false;
    }
    return true;
}

} // namespace qelvan::reports::ui
