/*
 * Builds the code-and-name editor for one reference list: formOf turns the list into a form with
 * the name field and, only when the list has a code column, a code field. The constructor hands
 * that form and a CodeNameService over the same list to DataEntryWindow, then adjusts the list's
 * header layout.
 */
#include "masterdata/ui/simple_editor.h"

#include <QHeaderView>
#include <QTableView>

namespace qelvan::masterdata::ui {

namespace {

using forms::FieldDef;
using forms::FieldKind;

forms::FormDef formOf(const ReferenceList& list)
{
    forms::FormDef f;
    f.title = list.title;
    f.fields << FieldDef{list.name, list.title, FieldKind::Text, true, 250};
    if (!list.code.isEmpty())
        f.fields << FieldDef{list.code, "کد", FieldKind::Text, true, 100};
    return f;
}

} // namespace

SimpleEditor::SimpleEditor(db::Database& db, const ReferenceList& referenceList, QWidget* parent)
    : DataEntryWindow(std::make_unique<CodeNameService>(db, referenceList), formOf(referenceList), parent)
{
    setObjectName("TSimpleFrm");
    list()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // With a code column, the name column (0) takes the spare width and the code column (1) is
    // held at 80 pixels; without one, the header's own stretch settings stay.
    if (!referenceList.code.isEmpty()) {
        list()->horizontalHeader()->setStretchLastSection(false);
        list()->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        list()->setColumnWidth(1, 80);
    }
}

} // namespace qelvan::masterdata::ui
