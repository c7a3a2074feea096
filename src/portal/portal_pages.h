#pragma once

// The bodies of the portal's pages, from data already read and checked.
// Every text from the database is escaped here.

#include "portal/accounts.h"
#include "portal/portal_data.h"
#include "portal/roles.h"

#include <QList>
#include <QSet>
#include <QString>

namespace qelvan::portal {

// Addresses of the pages (the seeded permissions' Url) and of the portal's own.
namespace address {
inline constexpr const char* kFeatures = "/General/Home/Index";
inline constexpr const char* kHome = "/General/Home/_Default";
inline constexpr const char* kRoles = "/General/Role/_Index";
inline constexpr const char* kRoleList = "/General/Role/_List";
inline constexpr const char* kRoleCreate = "/General/Role/_Create";
inline constexpr const char* kRoleUpdate = "/General/Role/_Update";
inline constexpr const char* kRoleDelete = "/General/Role/_Delete";
inline constexpr const char* kOwnMonth = "/dbo/Report1/_Report";
inline constexpr const char* kSlip = "/dbo/Report1/_Report/Slip";
inline constexpr const char* kDashboard = "/dbo/Report1/_Index";
inline constexpr const char* kPersonnelReport = "/dbo/Report1/_PersonelReport";
inline constexpr const char* kTrafficReport = "/dbo/Report1/_EnOutReport";
inline constexpr const char* kDevices = "/dbo/Report1/_DeviceReport";
inline constexpr const char* kSignIn = "/Account/SignIn";
inline constexpr const char* kSignOut = "/Account/SignOut";
inline constexpr const char* kChangePassword = "/Account/ChangePassword";
inline constexpr const char* kStyle = "/static/portal.css";
} // namespace address

// The menu: each granted heading with its granted pages that the portal
// serves; a granted page whose heading is not granted stands alone.
QString MenuHtml(const QList<Permission>& permissions, const QSet<qint64>& granted);

QString SignInBody(const QString& csrf, const QString& error, const QString& userName);
QString ChangePasswordBody(const QString& csrf, const QString& error, bool forced);
QString HomeBody(const Account& account, const QString& menuLinks, const OwnMonth* month);
QString OwnMonthBody(const Account& person, const OwnMonth& month, bool otherPerson);
QString DashboardBody(const Dashboard& dashboard);
QString DevicesBody(const QList<Device>& devices, const QString& date);

// The period-and-scope form of a report page.
struct ReportForm {
    QString action;
    QString from;
    QString to;
    QString group;
    QString code;
    QList<Group> groups;
};
QString ReportFormHtml(const ReportForm& form);
QString PersonTotalsTable(const reports::Dataset& totals);
QString TrafficTable(const reports::Dataset& punches);
// CSV (UTF-8 with its byte-order mark, as spreadsheets want it).
QByteArray DatasetCsv(const reports::Dataset& data, const QStringList& columns, const QStringList& headers);
QByteArray PersonTotalsCsv(const reports::Dataset& totals);
QByteArray TrafficCsv(const reports::Dataset& punches);

QString RolesTable(const QList<Role>& roles, bool canUpdate, bool canDelete);
QString RoleFormBody(const Role& role, const QList<Permission>& permissions, const QString& csrf,
    const QString& error, const QString& action);
QString DeleteRoleBody(const Role& role, const QString& csrf, const QString& error);

QString MessageBody(const QString& title, const QString& text, bool error = true);

} // namespace qelvan::portal
