/*
 * Builds a list-and-form window for a reference table from a table name, a key, a name column, an
 * optional code column and a title. It rejects blank names before posting.
 */
#include "shell/ui/simple_editor.h"

#include "core/user_error.h"

#include <QHeaderView>
#include <QTableView>

namespace qelvan::shell::ui {

namespace {

// The name field comes first and takes the title as its caption, so it is column 0 of the list.
// The code field is added only when a code column is given, and becomes column 1.
EntityDef entityOf(const QString& table, const QString& key, const QString& nameColumn,
    const QString& codeColumn, const QString& title)
{
    EntityDef e;
    e.table = table;
    e.key = key;
    e.title = title;
    e.fields << FieldDef{nameColumn, title, FieldKind::Text, true, 250};
    if (!codeColumn.isEmpty())
        e.fields << FieldDef{codeColumn, "کد", FieldKind::Text, true, 100};
    return e;
}

} // namespace

SimpleEditor::SimpleEditor(db::Database& db, const QString& table, const QString& key,
    const QString& nameColumn, const QString& codeColumn, const QString& title, QWidget* parent)
    : DataEntryWindow(db, entityOf(table, key, nameColumn, codeColumn, title), parent)
    , nameColumn_(nameColumn)
{
    setObjectName("TSimpleFrm");
    list()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // With a code column, the name column stretches to fill the width and the code column keeps 80
    // pixels, instead of the last section stretching.
    if (!codeColumn.isEmpty()) {
        list()->horizontalHeader()->setStretchLastSection(false);
        list()->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        list()->setColumnWidth(1, 80);
    }
}

void SimpleEditor::beforePost(Record& record)
{
    // Names made only of whitespace count as empty; the message is built from the window's title.
    if (record.value(nameColumn_).toString().trimmed().isEmpty())
        throw UserError(QString("%1 را وارد نماييد").arg(windowTitle()).toStdString());
}

} // namespace qelvan::shell::ui
