#pragma once

#include "punches/punch_store.h"
#include "terminals/download.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace qelvan::db {
class Database;
}

namespace qelvan::forms {
class JalaliDateEdit;
}

namespace qelvan::punches::ui {
class PunchListModel;
}

namespace qelvan::terminals::ui {

struct OpenConnection;

// TfrmConnectionIOData, "دريافت اطلاعات تردد از دستگاه حضور و غياب": downloads
// the open terminal's new or all punches into a list, sends the employees'
// names, and stores the list with the punch store step and the
// leave-and-mission pass. Terminal work and storing run on the connection's
// worker thread; the stop button ends them.
class DownloadWindow : public QDialog {
    Q_OBJECT

public:
    DownloadWindow(db::Database& db, OpenConnection& connection, QWidget* parent = nullptr);

    QTableView* grid() const { return grid_; }
    QLabel* status() const { return status_; }
    QCheckBox* storePartial() const { return partial_; }
    forms::JalaliDateEdit* fromBox() const { return from_; }
    forms::JalaliDateEdit* toBox() const { return to_; }
    int rowCount() const { return static_cast<int>(download_.rows.size()); }
    const punches::StoreResult& lastStore() const { return stored_; }
    bool busy() const;

public slots:
    void downloadNew() { download(false); }
    void downloadAll() { download(true); }
    void sendNames();
    void store();
    void stop();

signals:
    void finished();

private:
    void download(bool all);
    void setWorking(bool working);
    void showRows();
    void exportList();

    db::Database& db_;
    OpenConnection& connection_;
    DownloadResult download_;
    punches::StoreResult stored_;
    QStringList storeFailure_;
    QPushButton* new_ = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* names_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* stop_ = nullptr;
    QCheckBox* partial_ = nullptr;
    forms::JalaliDateEdit* from_ = nullptr;
    forms::JalaliDateEdit* to_ = nullptr;
    QLineEdit* window_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    punches::ui::PunchListModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
};

} // namespace qelvan::terminals::ui
