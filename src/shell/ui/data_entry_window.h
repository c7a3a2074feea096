#pragma once

#include "shell/entity.h"
#include "shell/table_repository.h"

#include <QAction>
#include <QMap>
#include <QWidget>

class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolBar;

namespace qelvan::shell::ui {

// Thrown by a check that refuses a save and wants the change undone (rather
// than kept in editing).
struct CancelPost {
    QString message;
};

// The data-entry window: a list page with a search row that filters as the
// user types, a details page for the current row, and a navigator. Inserting
// or editing shows the details; posting or cancelling returns to the list. A
// check (beforePost) that throws UserError refuses the save: its message is
// shown and the row stays in editing with what was typed.
class DataEntryWindow : public QWidget {
    Q_OBJECT

public:
    enum Mode { Browsing = 0, Inserting = 1, Editing = 2 };

    DataEntryWindow(db::Database& db, EntityDef entity, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    int rowCount() const;
    // The record of the current list row (its key and bound columns).
    Record currentRecord() const;
    bool selectRow(int row);

    QTabWidget* pages() const { return pages_; }
    QTableView* list() const { return list_; }
    QLineEdit* searchBox() const { return search_; }
    QWidget* editor(const QString& column) const { return editors_.value(column); }
    QAction* action(const QString& name) const { return actions_.value(name); }

    // While not 0 the page switching of the editing flow is suppressed.
    int tag = 0;

public slots:
    void first();
    void previous();
    void next();
    void last();
    void insert();
    void remove();
    void edit();
    bool post();
    void cancel();
    void refresh();

protected:
    // Hooks of a derived window.
    virtual void beforeInsert(Record& record) { Q_UNUSED(record); }
    virtual void beforeEdit(Record& record) { Q_UNUSED(record); }
    // Throws UserError to refuse the save, CancelPost to refuse and undo.
    virtual void beforePost(Record& record) { Q_UNUSED(record); }
    virtual void save(Record& record);
    TableRepository& repository() { return repository_; }
    // Shows a refusal: a message box, unless suppressed for tests.
    void showMessage(const QString& text);

signals:
    void messageShown(const QString& text);

private:
    void buildList();
    void buildDetails();
    void buildNavigator(QToolBar* bar);
    void fillEditors(const Record& record);
    Record readEditors() const;
    void setEditing(bool editing);
    void showPage(int page);
    void onPageChanged(int page);

    TableRepository repository_;
    Mode mode_ = Browsing;
    QTabWidget* pages_ = nullptr;
    QTableView* list_ = nullptr;
    QLineEdit* search_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QSortFilterProxyModel* filter_ = nullptr;
    QMap<QString, QWidget*> editors_;
    QMap<QString, QAction*> actions_;
    QList<Record> rows_;
    Record editing_;
    bool switching_ = false;
};

} // namespace qelvan::shell::ui
