/*
 * Edits the user table through a UserService. Its form holds the login name, the password and its
 * repeat, then one check box per RightLabels entry, each bound to that right's column.
 */
#include "shell/ui/users_window.h"

#include "masterdata/users.h"
#include "shell/rights.h"

#include <QLineEdit>

namespace qelvan::shell::ui {

namespace {

FormDef usersForm()
{
    FormDef f;
    f.title = "کاربران";
    f.listCaption = "ليست کاربران";
    f.fields << FieldDef{"USERLOGINNAME", "نام کاربري", FieldKind::Text, true, 250}
             << FieldDef{masterdata::kPasswordField, "رمز عبور", FieldKind::Password, false, 0}
             << FieldDef{masterdata::kRepeatField, "تکرار رمز عبور", FieldKind::Password, false, 0};
    // The right columns follow the order of RightLabels, so the check boxes appear in that order
    // after the three text fields.
    for (const RightLabel& r : RightLabels())
        f.fields << FieldDef{db::RightColumn(r.right), QString::fromUtf8(r.label), FieldKind::Bool, false, 0};
    return f;
}

} // namespace

UsersWindow::UsersWindow(db::Database& db, QWidget* parent)
    : DataEntryWindow(std::make_unique<masterdata::UserService>(db), usersForm(), parent)
{
    setObjectName("TUserfrm");
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void UsersWindow::beforeEdit(Record& record)
{
    // Both password boxes are emptied each time editing begins; a box whose editor is not a
    // QLineEdit is skipped.
    for (const char* box : {masterdata::kPasswordField, masterdata::kRepeatField})
        if (auto* line = qobject_cast<QLineEdit*>(editor(box)))
            line->clear();
    Q_UNUSED(record);
}

} // namespace qelvan::shell::ui
