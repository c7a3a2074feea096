#pragma once

#include "shell/ui/data_entry_window.h"

namespace qelvan::shell::ui {

// The code-and-name editor of a reference list (units, posts, job titles,
// employment types): the name, captioned with the title, and the code.
class SimpleEditor : public DataEntryWindow {
    Q_OBJECT

public:
    SimpleEditor(db::Database& db, const QString& table, const QString& key, const QString& nameColumn,
        const QString& codeColumn, const QString& title, QWidget* parent = nullptr);

protected:
    void beforePost(Record& record) override;

private:
    QString nameColumn_;
};

} // namespace qelvan::shell::ui
