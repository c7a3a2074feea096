#pragma once

// Answers the next file dialog a command opens (Qt's own dialog, as the
// programs use), keeping what it showed.

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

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
        // As a clerk would: the file type first, then the name.
        const QString name = QFileInfo(choose).fileName();
        const QStringList filters = dialog->nameFilters();
        const auto fits = [&name](const QString& filter) {
            const QString patterns = filter.section('(', -1).section(')', 0, 0);
            return QDir::match(patterns.split(' ', Qt::SkipEmptyParts), name);
        };
        dialog->setDirectory(QFileInfo(choose).absolutePath());
        if (const auto f = std::find_if(filters.begin(), filters.end(), fits); f != filters.end())
            dialog->selectNameFilter(*f);
        // Typed, not selected: a chosen file would wait for the folder to load.
        if (auto* box = dialog->findChild<QLineEdit*>("fileNameEdit"))
            box->setText(name);
        else
            dialog->selectFile(choose);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    poll->start(10);
}

} // namespace qelvan::testing
