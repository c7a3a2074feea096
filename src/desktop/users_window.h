#pragma once

#include "forms/data_entry_window.h"

namespace qelvan::desktop {

// The users of the program with their eleven rights, on the user service.
// The password boxes start empty: the stored form is a hash that cannot be
// shown; two empty boxes keep a user's password, two equal ones replace it.
class UsersWindow : public forms::DataEntryWindow {
    Q_OBJECT

public:
    explicit UsersWindow(db::Database& db, QWidget* parent = nullptr);

protected:
    void beforeEdit(services::Record& record) override;
};

} // namespace qelvan::desktop
