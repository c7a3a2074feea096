#include "forms/application_style.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <QTranslator>

namespace qelvan::forms {

namespace {

// A message box is as wide as its text; a short text left its title cut by
// the window frame ("عم…يات"). This widens each box to its title.
class MessageBoxWidener : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
                // The frame's buttons and margins take about five title heights.
                const int wanted = metrics.horizontalAdvance(box->windowTitle()) + 5 * metrics.height() + 40;
                if (box->width() < wanted) {
                    box->setMinimumWidth(wanted);
                    box->resize(wanted, box->height());
                }
            }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool LoadQtTranslations(QApplication& app)
{
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
             QDir(QApplication::applicationDirPath()).filePath("translations")}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(persian, "qtbase", "_", folder)) {
            QApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

void LatinText(QWidget* box)
{
    const QStringList families = QFontDatabase::families();
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (const char* family : {"Noto Sans", "DejaVu Sans", "Tahoma", "Segoe UI"})
        if (families.contains(family)) {
            font = QFont(family);
            break;
        }
    font.setPointSizeF(box->font().pointSizeF());
    box->setFont(font);
}

void RightToLeftText(QPlainTextEdit* box)
{
    box->setLayoutDirection(Qt::RightToLeft);
    QTextOption option = box->document()->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    box->document()->setDefaultTextOption(option);
}

void SetUpApplication(QApplication& app)
{
    QApplication::setOrganizationName("Nardis");
    QApplication::setApplicationName("QelvanWare");
    QApplication::setApplicationDisplayName(kAppTitle);
    QApplication::setApplicationVersion("0.1.0.0");
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // A desktop's own file dialog may be English and left to right; Qt's
    // follows the translations and the layout direction.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    LoadQtTranslations(app);
    app.installEventFilter(new MessageBoxWidener(&app));
    // A font that shapes Persian well, in order of preference.
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"Vazirmatn", "Noto Naskh Arabic", "Noto Sans Arabic", "Tahoma"}) {
        if (families.contains(family)) {
            QFont font(family);
            font.setPointSize(10);
            app.setFont(font);
            break;
        }
    }
}

} // namespace qelvan::forms
