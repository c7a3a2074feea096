/*
 * Shows the program's users in a data-entry window backed by a user service on the given database.
 * The form has a login name, a password, a repeated password and one checkbox per right label.
 */
#include "desktop/users_window.h"

#include "masterdata/users.h"
#include "shell/rights.h"

#include <QLineEdit>

namespace qelvan::desktop {

namespace {

forms::FormDef usersForm()
{
    forms::FormDef f;
    f.title = "کاربران";
    f.listCaption = "ليست کاربران";
    f.fields << forms::FieldDef{"USERLOGINNAME", "نام کاربري", forms::FieldKind::Text, true, 250}
             << forms::FieldDef{masterdata::kPasswordField, "رمز عبور", forms::FieldKind::Password, false, 0}
             << forms::FieldDef{
                    masterdata::kRepeatField, "تکرار رمز عبور", forms::FieldKind::Password, false, 0};
    // One boolean field per right label, named after the right's database column.
    for (const shell::RightLabel& r : shell::RightLabels())
        f.fields << forms::FieldDef{
            db::RightColumn(r.right), QString::fromUtf8(r.label), forms::FieldKind::Bool, false, 0};
    return f;
}

} // namespace

UsersWindow::UsersWindow(db::Database& db, QWidget* parent)
    : forms::DataEntryWindow(std::make_unique<masterdata::UserService>(db), usersForm(), parent)
{
    setObjectName("TUserfrm");
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void UsersWindow::beforeEdit(services::Record& record)
{
    // Empties both password boxes whatever record is loaded, while the record itself is left as it
    // is.
    for (const char* box : {masterdata::kPasswordField, masterdata::kRepeatField})
        if (auto* line = qobject_cast<QLineEdit*>(editor(box)))
            line->clear();
    Q_UNUSED(record);
}

} // namespace qelvan::desktop
