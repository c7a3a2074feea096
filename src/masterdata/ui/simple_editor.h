#pragma once

#include "forms/data_entry_window.h"
#include "masterdata/reference_lists.h"

namespace qelvan::masterdata::ui {

// The code-and-name editor of a reference list (TSimpleFrm): the name,
// captioned with the list's title, and the code.
class SimpleEditor : public forms::DataEntryWindow {
    Q_OBJECT

public:
    SimpleEditor(db::Database& db, const ReferenceList& referenceList, QWidget* parent = nullptr);
};

} // namespace qelvan::masterdata::ui
