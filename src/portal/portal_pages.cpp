/*
 * Builds the HTML bodies of the portal's pages from data already loaded, and Page then wraps each
 * one in the site frame. Cells reach Table only after they pass through Escape, or through num,
 * which escapes and also marks the text as left-to-right. The menu is derived from the permission
 * tree, filtered by the ids granted and by the pages this portal serves. The person-totals and
 * traffic reports share fixed column and header lists between their HTML tables and their CSV
 * exports, and datasetTable and DatasetCsv read datasets by column name through those lists. Forms
 * that post carry the CSRF field.
 */
#include "portal/portal_pages.h"

#include "portal/html.h"
#include "reports/leave_report_data.h"

#include <QMap>

#include <algorithm>

namespace qelvan::portal {

namespace {

QString num(const QString& text)
{
    // Escapes the text and wraps it in the .num class. That isolates numbers, dates and times
    // left-to-right, so their digits keep their order inside right-to-left text.
    return "<span class=\"num\">" + Escape(text) + "</span>";
}

QString link(const QString& href, const QString& text)
{
    return "<a href=\"" + Escape(href) + "\">" + Escape(text) + "</a>";
}

QString stat(const QString& label, const QString& value)
{
    // An empty value is shown as 0, so a blank duration or a zero count still fills the box.
    return "<div class=\"stat\"><b class=\"num\">" + Escape(value.isEmpty() ? QString("0") : value) + "</b>"
        + Escape(label) + "</div>";
}

QString duration(long long minutes)
{
    return reports::MinuteSumText(minutes).trimmed();
}

// The pages the portal serves, by their permission's address.
bool served(const QString& url)
{
    // Matching ignores case, so permission URLs stored with different capitalisation still count
    // as served.
    static const QStringList pages{address::kFeatures, address::kHome, address::kRoles, address::kOwnMonth,
        address::kDashboard, address::kPersonnelReport, address::kTrafficReport, address::kDevices};
    return pages.contains(url, Qt::CaseInsensitive);
}

// A day's list on the dashboard: its first rows only, the count says the rest.
constexpr int kDashboardRows = 50;

QString dayListTable(const QList<reports::DayListRow>& rows, bool withEntry, const QString& empty)
{
    QList<QStringList> lines;
    // Only the first kDashboardRows rows are rendered, and mid copes with shorter lists. The
    // caller's counts use the full list size.
    for (const reports::DayListRow& r : rows.mid(0, kDashboardRows)) {
        QStringList line{num(r.cardNo.trimmed()), Escape(r.fullName.trimmed())};
        // The entry-time column is shown only for lists where a time of entry means something:
        // present and late.
        if (withEntry)
            line << num(reports::TimeOfDayText(r.in1));
        lines << line;
    }
    QStringList headers{"کد پرسنلي", "نام"};
    if (withEntry)
        headers << "ورود";
    QString html = Table(headers, lines, empty);
    // The rest is given as a count. For example, 73 rows show 50 lines and then "and 23 others".
    if (rows.size() > kDashboardRows)
        html += "<p>و " + num(QString::number(rows.size() - kDashboardRows)) + " نفر ديگر</p>";
    return html;
}

QString recordsTable(const QList<reports::LeaveRecordRow>& rows, const QString& empty)
{
    QList<QStringList> lines;
    // Hourly records show their times and a duration in hours and minutes. Daily records leave
    // both time cells empty and show the day count as the duration.
    for (const reports::LeaveRecordRow& r : rows)
        lines << QStringList{Escape(r.kindName), Escape(r.typeText()), num(r.fromDate), num(r.toDate),
            num(r.hourly ? r.fromTime : QString()), num(r.hourly ? r.toTime : QString()),
            num(r.hourly ? reports::HourMinuteText(r.minutes) : QString::number(r.days)), Escape(r.remarks)};
    return Table({"نوع", "شيوه", "از تاريخ", "تا تاريخ", "از ساعت", "تا ساعت", "مدت", "توضيح"}, lines, empty);
}

} // namespace

// Two passes are made. The first lists each top-level heading with its qualifying child pages. The
// second adds, as their own groups, child pages whose parent would not appear in the menu, so
// those pages stay reachable.
QString MenuHtml(const QList<Permission>& permissions, const QSet<qint64>& granted)
{
    QString html;
    QList<const Permission*> orphans;
    for (const Permission& heading : permissions) {
        // Headings are top-level permissions (parentId 0) that are both visible and granted.
        // Headings are not checked against served, and a heading with no qualifying children is
        // still shown with its title alone.
        if (heading.parentId != 0 || !heading.showInMenu || !granted.contains(heading.id))
            continue;
        QString items;
        for (const Permission& page : permissions)
            if (page.parentId == heading.id && page.showInMenu && granted.contains(page.id)
                && served(page.url))
                items += link(page.url, page.title);
        html += "<div class=\"group\"><span class=\"heading\">" + Escape(heading.title) + "</span>" + items
            + "</div>";
    }
    for (const Permission& page : permissions) {
        // The second pass considers only pages that the first pass could have placed under a
        // parent.
        if (page.parentId == 0 || !page.showInMenu || !granted.contains(page.id) || !served(page.url))
            continue;
        const auto parent = std::find_if(permissions.begin(), permissions.end(),
            [&](const Permission& p) { return p.id == page.parentId; });
        // The page is emitted on its own when its parent is missing from the list, not granted, or
        // hidden.
        if (parent == permissions.end() || !granted.contains(parent->id) || !parent->showInMenu)
            html += "<div class=\"group\">" + link(page.url, page.title) + "</div>";
    }
    return html;
}

QString SignInBody(const QString& csrf, const QString& error, const QString& userName)
{
    QString html = "<div class=\"signin card\"><h1>ورود به پورتال</h1>";
    if (!error.isEmpty())
        html += "<div class=\"error\" role=\"alert\">" + Escape(error) + "</div>";
    // The typed user name is echoed back, escaped, after a failed attempt. The password field is
    // never refilled.
    return html + "<form method=\"post\" action=\"" + address::kSignIn + "\">" + CsrfField(csrf)
        + "<label>نام کاربري<input name=\"username\" autocomplete=\"username\" required value=\""
        + Escape(userName)
        + "\"></label><label>کلمه عبور<input type=\"password\" name=\"password\" "
          "autocomplete=\"current-password\" required></label><button "
          "type=\"submit\">ورود</button></form></div>";
}

QString ChangePasswordBody(const QString& csrf, const QString& error, bool forced)
{
    QString html = "<div class=\"signin card\"><h1>تغيير کلمه عبور</h1>";
    // The note is shown when the caller forces a password change before anything else.
    if (forced)
        html += "<div class=\"note\">کلمه عبور شما رمز پيش فرض است؛ پيش از ادامه آن را تغيير دهيد.</div>";
    if (!error.isEmpty())
        html += "<div class=\"error\" role=\"alert\">" + Escape(error) + "</div>";
    return html + "<form method=\"post\" action=\"" + address::kChangePassword + "\">" + CsrfField(csrf)
        + "<label>کلمه عبور فعلي<input type=\"password\" name=\"current\" autocomplete=\"current-password\" "
          "required></label><label>کلمه عبور تازه (دست کم 8 نويسه)<input type=\"password\" name=\"fresh\" "
          "autocomplete=\"new-password\" required></label><label>تکرار کلمه عبور تازه<input "
          "type=\"password\" "
          "name=\"repeated\" autocomplete=\"new-password\" required></label><button "
          "type=\"submit\">ثبت</button></form></div>";
}

QString HomeBody(const Account& account, const QString& menuLinks, const OwnMonth* month)
{
    QString html = "<h1>" + Escape(account.fullName) + " خوش آمديد</h1>";
    // month may be null, in which case the summary stats are left out.
    if (month)
        html += "<h2>خلاصه " + Escape(month->month.title()) + "</h2><div class=\"stats\">"
            + stat("کارکرد", duration(month->sums.sumWorking))
            + stat("اضافه کار", duration(month->sums.sumOverTime))
            + stat("تاخير", duration(month->sums.sumDelay))
            + stat("روز غيبت", QString::number(month->absentDays)) + "</div>";
    // An empty menu gets a note instead of an empty links card.
    if (menuLinks.isEmpty())
        html += "<p class=\"note\">سطح دسترسي شما صفحه ديگري را باز نمي کند.</p>";
    else
        html += "<div class=\"card\"><h2>صفحه ها</h2><div class=\"links\">" + menuLinks + "</div></div>";
    return html;
}

QString OwnMonthBody(const Account& person, const OwnMonth& m, bool otherPerson)
{
    // When another person's month is shown, the person id is added to the month links, the slip
    // link and a hidden form field, so navigation stays on that person. For the viewer's own
    // month, the links carry the month alone.
    const QString self = otherPerson ? "&person=" + QString::number(person.personId) : QString();
    const QString base = QString(address::kOwnMonth) + "?month=";
    QString html = "<h1>کارکرد " + Escape(m.month.title()) + "</h1><p>" + Escape(person.fullName)
        + " — کد پرسنلي " + num(person.code) + "</p>";
    html += "<form class=\"filters card\" method=\"get\" action=\"" + QString(address::kOwnMonth) + "\">";
    if (otherPerson)
        html += "<input type=\"hidden\" name=\"person\" value=\"" + QString::number(person.personId) + "\">";
    html += "<label>ماه (YYYY/MM)<input name=\"month\" value=\"" + Escape(m.month.text())
        + "\" inputmode=\"numeric\" size=\"8\"></label><button type=\"submit\">نمايش</button>"
        + link(base + m.month.previous().text() + self, "ماه قبل")
        + link(base + m.month.next().text() + self, "ماه بعد")
        + link(QString(address::kSlip) + "?month=" + m.month.text() + self, "فيش حقوقي (PDF)") + "</form>";

    // This text stays in place when no stored balance exists.
    QString balance = "محاسبه نشده";
    if (m.leaveBalance) {
        const long long b = *m.leaveBalance;
        // The magnitude is split into days, hours and minutes, using the configured minutes per
        // working day. The sign is shown separately as a suffix.
        const reports::WorkDaySplit split = reports::SplitWorkDays(std::abs(b), m.minutesPerDay);
        QStringList parts;
        if (split.days)
            parts << QString("%1 روز").arg(split.days);
        if (split.hours)
            parts << QString("%1 ساعت").arg(split.hours);
        // Zero days and zero hours are left out. Minutes appear when they are non-zero or when
        // nothing else would be shown, so a zero balance reads as 0 minutes.
        if (split.minutes || parts.isEmpty())
            parts << QString("%1 دقيقه").arg(split.minutes);
        // A negative balance gets a marker saying that leave is owed.
        balance = parts.join(" و ") + (b < 0 ? " (بدهکار)" : "");
    }
    html += "<div class=\"stats\">" + stat("کارکرد", duration(m.sums.sumWorking))
        + stat("اضافه کار", duration(m.sums.sumOverTime)) + stat("کسر کار", duration(m.sums.sumUnderTime))
        + stat("تاخير", duration(m.sums.sumDelay)) + stat("تعجيل", duration(m.sums.sumHurry))
        + stat("روز غيبت", QString::number(m.absentDays)) + stat("مرخصي", duration(m.sums.sumMorakhasi))
        + stat("ماموريت", duration(m.sums.sumMamoryat)) + "</div>";
    html += "<div class=\"note\">مانده مرخصي استحقاقي"
        + (m.balanceMonth.isEmpty() ? QString() : " تا " + num(m.balanceMonth)) + ": " + Escape(balance)
        + "</div>";

    // Columns empty on every day (a third pair, missions, a shift name the
    // calculation did not store) are left out: the table fits a phone better.
    QStringList headers{"تاريخ", "روز", "ورود 1", "خروج 1", "ورود 2", "خروج 2", "ورود 3", "خروج 3", "شيفت",
        "کارکرد", "اضافه کار", "تاخير", "تعجيل", "کسر کار", "مرخصي", "ماموريت", "وضعيت"};
    QList<QStringList> cells;
    for (const DayLine& d : m.days) {
        QStringList row{d.date, d.weekday};
        for (const QString& p : d.punches)
            row << p;
        row << d.shift << d.working << d.overtime << d.delay << d.hurry << d.undertime << d.leave << d.mission
            << (d.absent ? QString("غيبت") : QString());
        cells << row;
    }
    // used marks the columns that have text on at least one day. Date, weekday and the first
    // in/out pair are always kept. Each row's cells line up with headers by index, 17 cells per
    // row.
    QList<bool> used(headers.size(), false);
    used[0] = used[1] = used[2] = used[3] = true;
    for (const QStringList& row : cells)
        for (int i = 0; i < row.size(); ++i)
            used[i] = used[i] || !row[i].isEmpty();
    // Indices 1, 8, 14, 15 and 16 are the weekday, shift, leave, mission and status texts, which
    // are escaped as plain text. The other columns are wrapped by num.
    static const QList<int> plain{1, 8, 14, 15, 16}; // texts; the rest are numbers
    QStringList shownHeaders;
    for (int i = 0; i < headers.size(); ++i)
        if (used[i])
            shownHeaders << headers[i];
    QList<QStringList> days;
    for (int r = 0; r < cells.size(); ++r) {
        QStringList row;
        // The Table row marker is added ahead of the cells. Absent takes priority over holiday,
        // and each matches a row rule in the stylesheet.
        if (m.days[r].absent)
            row << QString(QChar(1)) + "absent";
        else if (m.days[r].holiday)
            row << QString(QChar(1)) + "holiday";
        // Hidden columns are skipped cell by cell, using the same used flags as the headers, so
        // cells and headers stay aligned.
        for (int i = 0; i < cells[r].size(); ++i)
            if (used[i])
                row << (plain.contains(i) ? Escape(cells[r][i]) : num(cells[r][i]));
        days << row;
    }
    html += "<h2>روزها</h2>" + Table(shownHeaders, days, "براي اين ماه هنوز محاسبه اي ثبت نشده است", "days");

    // Punches by day, the times of a day on one line.
    QList<QStringList> punches;
    // This depends on LoadOwnMonth ordering punches by date and time. Punches of the same date are
    // then adjacent and are joined onto one row. Dates are compared in their rendered form.
    for (const PunchLine& p : m.punches) {
        const QString time = num(p.time + (p.edited ? "*" : ""));
        if (!punches.isEmpty() && punches.last()[0] == num(p.date))
            punches.last()[1] += " " + time;
        else
            punches << QStringList{num(p.date), time};
    }
    html += "<h2>ترددها</h2>" + Table({"تاريخ", "ساعت ها"}, punches, "ترددي در اين ماه ثبت نشده است");
    // The asterisk footnote appears only when some punch in the month was edited.
    if (std::any_of(m.punches.begin(), m.punches.end(), [](const PunchLine& p) { return p.edited; }))
        html += "<p>* تردد ويرايش شده</p>";
    html += "<h2>مرخصي ها</h2>" + recordsTable(m.leaves, "مرخصي در اين ماه ثبت نشده است");
    html += "<h2>ماموريت ها</h2>" + recordsTable(m.missions, "ماموريتي در اين ماه ثبت نشده است");
    return html;
}

QString DashboardBody(const Dashboard& d)
{
    QString html = "<h1>داشبورد " + num(d.date) + "</h1>";
    html += "<form class=\"filters card\" method=\"get\" action=\"" + QString(address::kDashboard)
        + "\"><label>تاريخ<input name=\"date\" value=\"" + Escape(d.date)
        + "\" size=\"10\"></label><button type=\"submit\">نمايش</button></form>";
    // The counts use the full lists, while the tables below show at most kDashboardRows lines
    // each. The device stat's label includes the total device count.
    html += "<div class=\"stats\">" + stat("حاضر", QString::number(d.present.size()))
        + stat("غايب", QString::number(d.absent.size())) + stat("با تاخير", QString::number(d.late.size()))
        + stat(QString("دستگاه فعال از %1").arg(d.devices.size()), QString::number(d.activeDevices))
        + "</div>";
    html += "<h2>حاضرين</h2>" + dayListTable(d.present, true, "کسي حاضر نيست");
    html += "<h2>غايبين</h2>" + dayListTable(d.absent, false, "غايبي نيست");
    html += "<h2>تاخيرها</h2>" + dayListTable(d.late, true, "تاخيري نيست");
    html += "<h2>دستگاه ها</h2>" + DevicesBody(d.devices, d.date);
    return html;
}

QString DevicesBody(const QList<Device>& devices, const QString& date)
{
    QList<QStringList> rows;
    for (const Device& d : devices)
        rows << QStringList{num(QString::number(d.number)), Escape(d.name), Escape(d.model), num(d.address),
            num(d.lastPunch), d.activeOnDay ? "فعال در " + num(date) : QString("بدون تردد در " + num(date))};
    return Table(
        {"شماره", "نام", "مدل", "نشاني", "آخرين تردد دريافت شده", "وضعيت"}, rows, "دستگاهي ثبت نشده است");
}

QString ReportFormHtml(const ReportForm& f)
{
    // The empty-valued option means all groups, and ReadSelection reads an empty group as
    // everyone. The option whose id text equals f.group is marked selected.
    QString groups = "<option value=\"\">همه</option>";
    for (const Group& g : f.groups)
        groups += "<option value=\"" + QString::number(g.id) + "\""
            + (f.group == QString::number(g.id) ? " selected" : "") + ">" + Escape(g.name) + "</option>";
    // Both buttons submit the same GET form. The CSV button also adds format=csv to the query, and
    // the page handling the form tells the two outputs apart by that parameter.
    return "<form class=\"filters card\" method=\"get\" action=\"" + Escape(f.action)
        + "\"><label>از تاريخ<input name=\"from\" value=\"" + Escape(f.from)
        + "\" size=\"10\" required></label><label>تا تاريخ<input name=\"to\" value=\"" + Escape(f.to)
        + "\" size=\"10\" required></label><label>گروه<select name=\"group\">" + groups
        + "</select></label><label>کد پرسنلي<input name=\"code\" value=\"" + Escape(f.code)
        + "\" size=\"8\" inputmode=\"numeric\"></label><button type=\"submit\">نمايش</button><button "
          "type=\"submit\" "
          "name=\"format\" value=\"csv\">فايل CSV</button></form>";
}

namespace {

// The column names and headers are parallel lists read by index, 12 entries each. Any change has
// to keep their order and length matched, or the CSV headers will drift from the data.
const QStringList kTotalColumns{"CardNo", "FullName", "SumWorking", "SumOverTime", "SumUnderTime", "SumDelay",
    "SumHurry", "SumMorakhasi", "SumMamoryat", "SumHozorDay", "SumGhayeb", "AvgIn1"};
const QStringList kTotalHeaders{"کد پرسنلي", "نام", "کارکرد", "اضافه کار", "کسر کار", "تاخير", "تعجيل",
    "مرخصي", "ماموريت", "روز حضور", "روز غيبت", "ميانگين ورود"};
// The same pairing holds for the traffic report, with 5 entries in each list.
const QStringList kTrafficColumns{"PERSONELSCODE", "FullName", "IOSDATE", "IOTIME", "IOUPDATET"};
const QStringList kTrafficHeaders{"کد پرسنلي", "نام", "تاريخ", "ساعت", "ويرايش شده"};

QString datasetTable(const reports::Dataset& data, const QStringList& columns, const QStringList& headers,
    const QString& empty, const QSet<QString>& texts)
{
    QList<QStringList> rows;
    // Every cell is looked up by column name through data.column on each row, and the value is
    // trimmed before display.
    for (int r = 0; r < data.rowCount(); ++r) {
        QStringList line;
        for (const QString& c : columns) {
            const QString text = data.text(r, data.column(c)).trimmed();
            // Columns named in texts are escaped as plain text, and all the others are wrapped by
            // num.
            line << (texts.contains(c) ? Escape(text) : num(text));
        }
        rows << line;
    }
    return Table(headers, rows, empty);
}

} // namespace

QString PersonTotalsTable(const reports::Dataset& totals)
{
    return datasetTable(
        totals, kTotalColumns, kTotalHeaders, "در اين دوره کارکردي محاسبه نشده است", {"FullName"});
}

QString TrafficTable(const reports::Dataset& punches)
{
    return datasetTable(punches, kTrafficColumns, kTrafficHeaders, "در اين دوره ترددي نيست", {"FullName"});
}

QByteArray DatasetCsv(const reports::Dataset& data, const QStringList& columns, const QStringList& headers)
{
    // Values whose first character is =, +, - or @ are given a leading apostrophe, so a
    // spreadsheet does not treat them as formulas. For example, -5 becomes '-5.
    auto field = [](QString text) {
        text = text.trimmed();
        // A leading formula character is made plain text for spreadsheets.
        if (!text.isEmpty() && QString("=+-@").contains(text[0]))
            text.prepend('\'');
        // A field holding a comma, a quote or a newline is quoted, with inner quotes doubled. For
        // example, a,"b" becomes "a,""b""".
        if (text.contains(',') || text.contains('"') || text.contains('\n'))
            text = '"' + text.replace("\"", "\"\"") + '"';
        return text;
    };
    // The header row is joined as given, without going through field.
    QStringList lines{headers.join(',')};
    for (int r = 0; r < data.rowCount(); ++r) {
        QStringList line;
        for (const QString& c : columns)
            line << field(data.text(r, data.column(c)));
        lines << line.join(',');
    }
    // The UTF-8 byte order mark is placed in front, and lines end with CRLF, including a final one
    // after the last row.
    return "\xEF\xBB\xBF" + lines.join("\r\n").toUtf8() + "\r\n";
}

QByteArray PersonTotalsCsv(const reports::Dataset& totals)
{
    return DatasetCsv(totals, kTotalColumns, kTotalHeaders);
}

QByteArray TrafficCsv(const reports::Dataset& punches)
{
    return DatasetCsv(punches, kTrafficColumns, kTrafficHeaders);
}

QString RolesTable(const QList<Role>& roles, bool canUpdate, bool canDelete)
{
    QList<QStringList> rows;
    for (const Role& r : roles) {
        QString actions;
        // Each link carries the role id in the query. A link appears only when the caller allows
        // the matching action.
        if (canUpdate)
            actions += link(QString(address::kRoleUpdate) + "?id=" + QString::number(r.id), "ويرايش") + " ";
        if (canDelete)
            actions += link(QString(address::kRoleDelete) + "?id=" + QString::number(r.id), "حذف");
        // The actions beside the title, where a phone's screen still shows them.
        rows << QStringList{Escape(r.title), actions, r.active ? QString("فعال") : QString("غير فعال"),
            num(QString::number(r.permissions.size())), num(QString::number(r.holders)), Escape(r.code),
            num(QString::number(r.id))};
    }
    return Table(
        {"عنوان", "", "وضعيت", "دسترسي ها", "پرسنل", "کد", "شناسه"}, rows, "سطح دسترسي تعريف نشده است");
}

QString RoleFormBody(const Role& role, const QList<Permission>& permissions, const QString& csrf,
    const QString& error, const QString& action)
{
    // A role id of 0 stands for a new role. Such a role gets the new-role title and no hidden id
    // field.
    QString html = "<h1>" + QString(role.id == 0 ? "سطح دسترسي تازه" : "ويرايش سطح دسترسي") + "</h1>";
    if (!error.isEmpty())
        html += "<div class=\"error\" role=\"alert\">" + Escape(error) + "</div>";
    html += "<form class=\"card\" method=\"post\" action=\"" + Escape(action) + "\">" + CsrfField(csrf);
    if (role.id != 0)
        html += "<input type=\"hidden\" name=\"id\" value=\"" + QString::number(role.id) + "\">";
    html += "<div class=\"filters\"><label>عنوان<input name=\"title\" required maxlength=\"100\" value=\""
        + Escape(role.title) + "\"></label><label>کد<input name=\"code\" maxlength=\"50\" value=\""
        + Escape(role.code)
        + "\"></label><label style=\"flex-direction:row;gap:6px;align-items:center\"><input "
          "type=\"checkbox\" "
          "name=\"active\" value=\"1\""
        + (role.active ? " checked" : "") + ">فعال</label></div><h2>دسترسي ها</h2>";
    // One checkbox is made per permission, checked if the role holds it. The level is clamped to 1
    // to 3 to select a .perm.l class, which sets the indentation. The URL, when present, is shown
    // in a left-to-right bdi element.
    for (const Permission& p : permissions)
        html += QString("<label class=\"perm l%1\" style=\"flex-direction:row;gap:6px;align-items:center\">")
                    .arg(std::clamp(p.level, 1, 3))
            + "<input type=\"checkbox\" name=\"permission\" value=\"" + QString::number(p.id) + "\""
            + (role.permissions.contains(p.id) ? " checked" : "") + ">" + Escape(p.title)
            + (p.url.isEmpty()
                    ? QString()
                    : " <bdi dir=\"ltr\" style=\"color:#6b7785;font-size:12px\">" + Escape(p.url) + "</bdi>")
            + "</label>";
    return html + "<p><button type=\"submit\">ثبت</button></p></form>";
}

QString DeleteRoleBody(const Role& role, const QString& csrf, const QString& error)
{
    QString html = "<h1>حذف سطح دسترسي</h1>";
    if (!error.isEmpty())
        html += "<div class=\"error\" role=\"alert\">" + Escape(error) + "</div>";
    // The confirmation posts the role id with the CSRF field. The cancel link goes back to the
    // roles list without posting.
    return html + "<form class=\"card\" method=\"post\" action=\"" + address::kRoleDelete + "\">"
        + CsrfField(csrf) + "<input type=\"hidden\" name=\"id\" value=\"" + QString::number(role.id)
        + "\"><p>سطح دسترسي «" + Escape(role.title)
        + "» حذف شود؟</p><button class=\"danger\" type=\"submit\">حذف</button> "
        + link(address::kRoles, "انصراف") + "</form>";
}

QString MessageBody(const QString& title, const QString& text, bool error)
{
    // The error flag chooses only the box's class, error or note. A link back to the home page
    // always follows.
    return "<h1>" + Escape(title) + "</h1><div class=\"" + (error ? "error" : "note") + "\" role=\"alert\">"
        + Escape(text) + "</div><p>" + link(address::kHome, "صفحه اصلي") + "</p>";
}

} // namespace qelvan::portal
