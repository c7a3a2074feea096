#include "shell/ui/users_window.h"

#include "core/user_error.h"
#include "db/database.h"
#include "db/users.h"
#include "shell/rights.h"

#include <QLineEdit>
#include <QSqlQuery>

namespace qelvan::shell::ui {

namespace {

EntityDef usersEntity()
{
    EntityDef e;
    e.table = "IOUSERS";
    e.key = "IOUSERID";
    e.title = "کاربران";
    e.listCaption = "ليست کاربران";
    e.fields << FieldDef{"USERLOGINNAME", "نام کاربري", FieldKind::Text, true, 250}
             << FieldDef{"Password1", "رمز عبور", FieldKind::Password, false, 0}
             << FieldDef{"Password2", "تکرار رمز عبور", FieldKind::Password, false, 0}
             << FieldDef{"USERPASSWORD", QString(), FieldKind::Hidden, false, 0};
    for (const RightCommands& r : RightsTable())
        e.fields << FieldDef{db::RightColumn(r.right), QString::fromUtf8(r.label), FieldKind::Bool, false, 0};
    e.orderBy = "IOUSERID";
    return e;
}

} // namespace

UsersWindow::UsersWindow(db::Database& db, QWidget* parent)
    : DataEntryWindow(db, usersEntity(), parent)
{
    setObjectName("TUserfrm");
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void UsersWindow::beforeEdit(Record& record)
{
    for (const char* box : {"Password1", "Password2"})
        if (auto* line = qobject_cast<QLineEdit*>(editor(box)))
            line->clear();
    Q_UNUSED(record);
}

void UsersWindow::beforePost(Record& record)
{
    const QString name = record.value("USERLOGINNAME").toString().trimmed();
    if (name.isEmpty())
        throw UserError("نام کاربري را وارد نماييد");
    const QString first = record.value("Password1").toString();
    const QString second = record.value("Password2").toString();
    const bool inserting = mode() == Inserting;
    // A new user needs a password; boxes that differ undo the change.
    if (first != second || (inserting && first.isEmpty()))
        throw CancelPost{kPasswordMismatchMessage};
    QSqlQuery q = repository().database().prepare(
        "SELECT COUNT(*) FROM IOUSERS WHERE LOWER(USERLOGINNAME) = LOWER(?) AND IOUSERID <> ?");
    q.addBindValue(name);
    q.addBindValue(inserting ? -1 : record.value("IOUSERID").toInt());
    db::Database::run(q);
    if (q.next() && q.value(0).toInt() > 0)
        throw UserError(db::kDuplicateUserMessage);
    record.insert("USERLOGINNAME", name);
    if (!first.isEmpty())
        record.insert("USERPASSWORD", db::HashPassword(first));
}

} // namespace qelvan::shell::ui
