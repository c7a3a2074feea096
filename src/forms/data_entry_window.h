#pragma once

#include "forms/form_def.h"
#include "services/table_service.h"

#include <QAction>
#include <QMap>
#include <QWidget>

#include <memory>

class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolBar;

namespace qelvan::forms {

using services::Record;

// The data-entry window: a list page with a search row that filters as the
// user types, a details page for the current row, and a navigator. Inserting
// or editing shows the details; posting or cancelling returns to the list.
// The rows are read and saved by a service, whose checks refuse a save: the
// message is shown and the row stays in editing with what was typed, or, for
// an UndoingRefusal, returns to its stored state. The window itself holds
// only what is about the screen.
class DataEntryWindow : public QWidget {
    Q_OBJECT

public:
    enum Mode { Browsing = 0, Inserting = 1, Editing = 2 };

    DataEntryWindow(std::unique_ptr<services::TableService> service, FormDef form, QWidget* parent = nullptr);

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
    // Stores the record through the service; throws UserError.
    virtual void save(Record& record);
    services::TableService& service() const { return *service_; }
    const FormDef& form() const { return form_; }
    // Shows a refusal: a message box, unless suppressed for tests.
    void showMessage(const QString& text);

signals:
    void messageShown(const QString& text);

private:
    void buildList();
    void buildDetails();
    void buildNavigator(QToolBar* bar);
    void fillEditors(const Record& record);
    // Reads the look-ups' choices into their boxes.
    void loadChoices();
    // A value as the list page shows it.
    QString shownText(const FieldDef& field, const QVariant& value) const;
    Record readEditors() const;
    void setEditing(bool editing);
    void showPage(int page);
    void onPageChanged(int page);

    std::unique_ptr<services::TableService> service_;
    FormDef form_;
    Mode mode_ = Browsing;
    QTabWidget* pages_ = nullptr;
    QTableView* list_ = nullptr;
    QLineEdit* search_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QSortFilterProxyModel* filter_ = nullptr;
    QMap<QString, QWidget*> editors_;
    QMap<QString, QList<services::Choice>> choices_;
    QMap<QString, QAction*> actions_;
    QList<Record> rows_;
    Record editing_;
    bool switching_ = false;
};

} // namespace qelvan::forms
