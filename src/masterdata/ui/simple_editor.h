#pragma once

#include "masterdata/reference_lists.h"
#include "shell/ui/data_entry_window.h"

namespace qelvan::masterdata::ui {

// The code-and-name editor of a reference list (TSimpleFrm): the name,
// captioned with the list's title, and the code.
class SimpleEditor : public shell::ui::DataEntryWindow {
    Q_OBJECT

public:
    SimpleEditor(db::Database& db, const ReferenceList& referenceList, QWidget* parent = nullptr);
};

} // namespace qelvan::masterdata::ui
