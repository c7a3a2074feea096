#pragma once

#include <QString>

namespace qelvan::reports::ui {

// The desktop's own way of opening a new message in the user's mail program
// with a file attached. A mailto: address cannot carry an attachment, so
// where no such way exists the program says why instead of pretending.
struct MailHandOff {
    QString program; // empty when there is none
    QString unavailable; // why not, in Persian, when there is none

    bool available() const { return !program.isEmpty(); }
};

// xdg-email on a Linux desktop, found on the PATH.
MailHandOff FindMailHandOff();

// Starts the mail program with a new message about `subject` and `file`
// attached; false with the reason in `error` when it did not start.
bool HandToMail(const MailHandOff& handOff, const QString& subject, const QString& file, QString* error);

} // namespace qelvan::reports::ui
