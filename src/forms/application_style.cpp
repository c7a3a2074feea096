#include "forms/application_style.h"

#include <QApplication>
#include <QFontDatabase>

namespace qelvan::forms {

void SetUpApplication(QApplication& app)
{
    QApplication::setOrganizationName("Nardis");
    QApplication::setApplicationName("QelvanWare");
    QApplication::setApplicationDisplayName(kAppTitle);
    QApplication::setApplicationVersion("0.1.0.0");
    QApplication::setLayoutDirection(Qt::RightToLeft);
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
