#pragma once

#include "forms/data_entry_window.h"

class QComboBox;
class QRadioButton;

namespace qelvan::db {
class Database;
}

namespace qelvan::exports::ui {

using services::Record;

// The summary file's columns (TfrmExportTextFormat): position, source by its
// caption, width, separator, fill, and the two radio groups of alignment and
// format.
class SummaryLayoutWindow : public forms::DataEntryWindow {
    Q_OBJECT

public:
    explicit SummaryLayoutWindow(db::Database& db, QWidget* parent = nullptr);

    QRadioButton* choice(const QString& name) const;

protected:
    void beforeInsert(Record& record) override;
};

// The punch file's columns (TfrmExportIOTextFormat): a row, one of the eight
// kinds, a width and a format chosen from the kind's list or typed in its place.
class PunchLayoutWindow : public forms::DataEntryWindow {
    Q_OBJECT

public:
    explicit PunchLayoutWindow(db::Database& db, QWidget* parent = nullptr);

    QComboBox* kindBox() const;
    QComboBox* formatBox() const { return format_; }

protected:
    void beforeInsert(Record& record) override;
    void beforeEdit(Record& record) override;
    void save(Record& record) override;

private:
    void refillFormats();
    void startEditing();

    QComboBox* format_ = nullptr;
};

} // namespace qelvan::exports::ui
