#pragma once

#include <QString>
#include <QStringList>

namespace qelvan::portal {

// Text made safe inside an element or a quoted attribute.
QString Escape(const QString& text);

// The style of every page, also served as /static/portal.css.
const QString& PortalCss();

// A table: a header row, rows of already escaped cells, an empty-state line.
QString Table(const QStringList& headers, const QList<QStringList>& rows, const QString& empty,
    const QString& cssClass = {});

// A whole page: title, the header bar (organisation, user, sign-out form),
// the menu, and the body. Everything passed is already HTML.
struct PageFrame {
    QString title;
    QString organisation;
    QString userName; // empty: not signed in
    QString csrf;
    QString menu;
    QString body;
};
QString Page(const PageFrame& frame);

// The hidden field every form carries.
QString CsrfField(const QString& token);

} // namespace qelvan::portal
