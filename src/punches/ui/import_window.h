#pragma once

#include "punches/log_reader.h"
#include "punches/punch_store.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace qelvan::db {
class Database;
}

namespace qelvan::shell {
class BackgroundJob;
}

namespace qelvan::forms {
class JalaliDateEdit;
}

namespace qelvan::punches::ui {

class PunchListModel;

inline constexpr const char* kImportSettingsFile = "QelvanWare.ini";

// The log-file import (TIOFileRecordForm, "عمليات فايل"): the terminal,
// whose model chooses the layout, the file, the date range and the
// duplicate window; "نمايش اطلاعات" reads the file off the window thread
// into the read-only list, "درج در پايگاه داده" stores the listed punches
// and runs the leave-and-mission pass, then shows the counts. A click on a
// progress bar stops the store, which then keeps nothing.
class ImportWindow : public QWidget {
    Q_OBJECT

public:
    ImportWindow(db::Database& db, const MarkerCards& markers, QWidget* parent = nullptr);
    ~ImportWindow() override;

    QComboBox* terminals() const { return terminals_; }
    QLineEdit* pathBox() const { return path_; }
    forms::JalaliDateEdit* fromBox() const { return from_; }
    forms::JalaliDateEdit* toBox() const { return to_; }
    QLineEdit* duplicateWindow() const { return window_; }
    QTableView* grid() const { return grid_; }
    QLabel* summary() const { return summary_; }
    // Rows the list shows (after the date range).
    int shownRows() const;

    // Chooses the terminal of this model; false when none is registered.
    bool chooseTerminal(const QString& deviceType);
    bool busy() const;

public slots:
    // Reads the file into the list; `loaded` follows.
    void load();
    // Stores the list; `stored` follows.
    void store();
    void stop();

signals:
    void loaded(int rows);
    // The store ended: punches stored, skipped as duplicates, and refused
    // (lines the reader refused and punches that could not be written).
    void stored(int stored, int duplicates, int refused);
    void messageShown(const QString& text);

private:
    void readSettings();
    void writeSettings() const;
    void browse();
    void applyRange();
    void showRows();
    void showMessage(const QString& text);
    QString layoutType() const;

    db::Database& db_;
    MarkerCards markers_;
    std::vector<Punch> rows_;
    std::vector<RefusedLine> refused_;
    StoreResult result_;
    std::optional<calc::DayRange> range_; // the last complete range
    bool loadedOnce_ = false;
    QComboBox* terminals_ = nullptr;
    QLineEdit* path_ = nullptr;
    forms::JalaliDateEdit* from_ = nullptr;
    forms::JalaliDateEdit* to_ = nullptr;
    QLineEdit* window_ = nullptr;
    QPushButton* show_ = nullptr;
    QPushButton* save_ = nullptr;
    QProgressBar* storeBar_ = nullptr;
    QProgressBar* passBar_ = nullptr;
    QLabel* summary_ = nullptr;
    PunchListModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QPointer<shell::BackgroundJob> job_;
};

} // namespace qelvan::punches::ui
