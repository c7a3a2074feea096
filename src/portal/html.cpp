/*
 * Builds the portal's HTML pieces: escaped text, the shared stylesheet, tables, the hidden CSRF
 * field and the whole page around a body. Page combines the others. It inlines PortalCss, escapes
 * the title, organisation and user name, and inserts the menu and body exactly as given. Table
 * also inserts its cells as given, so callers escape every cell, with Escape or a wrapper around
 * it, before passing rows in. Row classes and the stylesheet's tr.absent and tr.holiday rules are
 * linked by the row marker that Table reads.
 */
#include "portal/html.h"

namespace qelvan::portal {

// Each of the five characters that could end an element's text or a quoted attribute becomes an
// entity, and every other character is copied as it is. For example, a<"b" becomes
// a&lt;&quot;b&quot;. Text that is already escaped gets escaped again: &amp; turns into &amp;amp;.
QString Escape(const QString& text)
{
    QString out;
    // Reserving only a little beyond the input size is just headroom for a few entities. Longer
    // results still work because the string grows as needed.
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

const QString& PortalCss()
{
    // The stylesheet is built once, on the first call, and later calls get a reference to the same
    // string. The .num rule isolates numbers as left-to-right inside the right-to-left page.
    // tr.absent and tr.holiday colour rows marked through Table. .perm.l2 and .perm.l3 indent
    // nested permissions, and .perm.l1 has no indent.
    static const QString css = QStringLiteral(
        "*{box-sizing:border-box}"
        "body{margin:0;font-family:Vazirmatn,'Noto Naskh Arabic','Noto Sans Arabic',Tahoma,sans-serif;"
        "font-size:15px;line-height:1.6;color:#1d2733;background:#f3f5f8}"
        "header{display:flex;flex-wrap:wrap;align-items:center;gap:8px 16px;padding:10px 16px;"
        "background:#1f4e79;color:#fff}"
        "header .org{font-weight:bold;font-size:17px;flex:1 1 auto}"
        "header form{margin:0}"
        "header button{background:transparent;color:#fff;border:1px solid #ffffff88;padding:3px 10px}"
        "header a{color:#fff;text-decoration:none;border-bottom:1px dotted #ffffffaa}"
        "nav{background:#fff;border-bottom:1px solid #d5dbe3;padding:6px 12px;display:flex;flex-wrap:wrap;"
        "gap:4px 18px}"
        "nav .group{display:flex;flex-wrap:wrap;gap:4px 12px;align-items:center}"
        "nav .heading{color:#6b7785;font-size:13px}"
        "nav a{color:#1f4e79;text-decoration:none;padding:2px 0}"
        "nav a:hover{text-decoration:underline}"
        "main{padding:14px;max-width:1300px;margin:0 auto}"
        "h1{font-size:20px;margin:4px 0 12px}"
        "h2{font-size:17px;margin:18px 0 8px}"
        ".card{background:#fff;border:1px solid #d5dbe3;border-radius:6px;padding:12px;margin-bottom:14px}"
        ".scroll{overflow-x:auto;-webkit-overflow-scrolling:touch}"
        "table{border-collapse:collapse;width:100%;background:#fff;font-size:14px}"
        "th,td{border:1px solid #d5dbe3;padding:4px 6px;text-align:right;white-space:nowrap}"
        "th{background:#e8eef5;font-weight:bold}"
        "tr.absent td{background:#fdecea}"
        "tr.holiday td{background:#f1f3f6;color:#5b6673}"
        ".num{direction:ltr;text-align:center;unicode-bidi:isolate}"
        ".stats{display:grid;grid-template-columns:repeat(auto-fit,minmax(140px,1fr));gap:10px;margin-bottom:"
        "14px}"
        ".stat{background:#fff;border:1px solid #d5dbe3;border-radius:6px;padding:10px;text-align:center}"
        ".stat b{display:block;font-size:24px;color:#1f4e79}"
        "form.filters{display:flex;flex-wrap:wrap;gap:8px 14px;align-items:flex-end}"
        "label{display:flex;flex-direction:column;gap:2px;font-size:14px}"
        "input,select,button{font:inherit;padding:6px 8px;border:1px solid #9aa7b5;border-radius:4px;"
        "background:#fff;color:inherit}"
        "input[type=checkbox]{width:auto}"
        "button{background:#1f4e79;color:#fff;border-color:#1f4e79;cursor:pointer}"
        "button.danger{background:#b3261e;border-color:#b3261e}"
        ".error{background:#fdecea;border:1px solid #f3b4ae;color:#8c1d18;padding:8px 12px;border-radius:4px;"
        "margin-bottom:12px}"
        ".note{background:#eef5fb;border:1px solid #bcd4ea;padding:8px "
        "12px;border-radius:4px;margin-bottom:12px}"
        ".signin{max-width:380px;margin:40px auto}"
        ".signin form{display:flex;flex-direction:column;gap:12px}"
        ".links{display:flex;flex-wrap:wrap;gap:8px 16px}"
        ".perm{display:block;margin:2px 0}"
        ".perm.l2{margin-right:22px}.perm.l3{margin-right:44px}"
        "@media (max-width:600px){main{padding:8px}h1{font-size:18px}th,td{padding:3px 4px;font-size:13px}}");
    return css;
}

QString Table(
    const QStringList& headers, const QList<QStringList>& rows, const QString& empty, const QString& cssClass)
{
    // When there are no rows, only the empty-state line is shown, as an escaped note. The headers
    // and cssClass are not used.
    if (rows.isEmpty())
        return "<p class=\"note\">" + Escape(empty) + "</p>";
    // The scroll wrapper matches the .scroll rule, so a table wider than a phone screen scrolls
    // sideways instead of widening the page.
    QString html = "<div class=\"scroll\"><table"
        + (cssClass.isEmpty() ? QString() : " class=\"" + cssClass + "\"") + "><thead><tr>";
    for (const QString& h : headers)
        html += "<th>" + Escape(h) + "</th>";
    html += "</tr></thead><tbody>";
    for (const QStringList& row : rows) {
        // A row may start with its class, given as "\x01class".
        int first = 0;
        // A first cell that starts with QChar(1) is taken as the row's class and is not rendered
        // as a cell. For example, {"\x01absent", "x", "y"} gives <tr class="absent"> with two
        // cells. A row with no marker gets a plain <tr>.
        if (!row.isEmpty() && row[0].startsWith(QChar(1))) {
            html += "<tr class=\"" + row[0].mid(1) + "\">";
            first = 1;
        } else
            html += "<tr>";
        // Cells are appended without escaping, as the header comment requires. Rows may have
        // different lengths from the header.
        for (int i = first; i < row.size(); ++i)
            html += "<td>" + row[i] + "</td>";
        html += "</tr>";
    }
    return html + "</tbody></table></div>";
}

QString CsrfField(const QString& token)
{
    // The token is escaped because it sits inside a quoted attribute. The field is always named
    // csrf.
    return "<input type=\"hidden\" name=\"csrf\" value=\"" + Escape(token) + "\">";
}

QString Page(const PageFrame& f)
{
    // Every page is declared Persian and right-to-left. The stylesheet goes inline into each
    // page's head, so no second request is needed.
    QString html = "<!DOCTYPE html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
                   "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                   "<title>"
        + Escape(f.title) + "</title><style>" + PortalCss()
        + "</style></head><body><header><span class=\"org\">"
        + Escape(f.organisation.isEmpty() ? QString("پورتال حضور و غياب") : f.organisation) + "</span>";
    // The user's name, the change-password link and the sign-out form appear only when userName is
    // not empty. Sign-out is a POST that carries the CSRF field, not a plain link.
    if (!f.userName.isEmpty())
        html += "<span>" + Escape(f.userName)
            + "</span><a href=\"/Account/ChangePassword\">تغيير کلمه عبور</a>"
              "<form method=\"post\" action=\"/Account/SignOut\">"
            + CsrfField(f.csrf) + "<button type=\"submit\">خروج</button></form>";
    html += "</header>";
    // The nav element is left out entirely when the menu is empty.
    if (!f.menu.isEmpty())
        html += "<nav>" + f.menu + "</nav>";
    return html + "<main>" + f.body + "</main></body></html>";
}

} // namespace qelvan::portal
