#pragma once

// Answers the next file dialog a command opens (Qt's own dialog, as the
// programs use), keeping what it showed.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace qelvan::testing {

struct SeenFileDialog {
    bool shown = false;
    QString title;
    QString suggested; // the name in its box
    QString folder;
    QString acceptText; // its Save or Open button
    QString lookInText;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// Types `choose` into the next file dialog and accepts it; an empty `choose`
// cancels it. `seen` must outlive the dialog.
inline void AnswerNextFileDialog(SeenFileDialog& seen, const QString& choose)
{
    auto* poll = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, &seen, choose] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++*tries > 500)
                poll->deleteLater();
            return;
        }
        poll->stop();
        poll->deleteLater();
        seen.shown = true;
        seen.title = dialog->windowTitle();
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            seen.suggested = name->text();
        seen.folder = dialog->directory().absolutePath();
        if (auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox"))
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    seen.acceptText = b->text();
        if (auto* label = dialog->findChild<QLabel*>("lookInLabel"))
            seen.lookInText = label->text();
        seen.direction = dialog->layoutDirection();
        if (choose.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(choose);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    poll->start(10);
}

} // namespace qelvan::testing
