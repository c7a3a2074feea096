#pragma once

#include "terminals/live_monitor.h"
#include "terminals/worker.h"

#include <QDialog>

#include <array>
#include <memory>

class QLabel;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace qelvan::terminals::ui {

// TFOnlineDevice, "اطلاعات همزمان": keeps the connections of up to four
// terminals open and polls them every three seconds on a worker thread,
// records each new punch once, and lists the chosen day's punches newest
// first with the person's name and photo.
class OnlineWindow : public QDialog {
    Q_OBJECT

public:
    OnlineWindow(db::Database& db, LiveMonitor::DriverFactory factory, QWidget* parent = nullptr);
    ~OnlineWindow() override;

    QTableWidget* grid() const { return grid_; }
    QLabel* status() const { return status_; }
    QLabel* dayCaption() const { return caption_; }
    QLabel* gate(int index) const { return gates_[static_cast<size_t>(index)]; }
    QTimer* timer() const { return timer_; }
    void setDate(int year, int month, int day);
    bool busy() const { return worker_->busy(); }

public slots:
    void start(); // connects every terminal, then polls
    void poll();
    void refresh();

signals:
    void connected();
    void polled();

protected:
    void done(int result) override;

private:
    void dateChanged();
    void shutDown();

    db::Database& db_;
    LiveMonitor::DriverFactory factory_;
    std::unique_ptr<TerminalWorker> worker_;
    // Owned by the worker's thread: made, used and dropped there.
    std::unique_ptr<db::Database> workerDb_;
    std::unique_ptr<LiveMonitor> monitor_;
    std::array<QLabel*, kGateCount> gates_{};
    QSpinBox* day_ = nullptr;
    QSpinBox* month_ = nullptr;
    QSpinBox* year_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QTimer* timer_ = nullptr;
    QString date_;
    bool started_ = false;
};

} // namespace qelvan::terminals::ui
