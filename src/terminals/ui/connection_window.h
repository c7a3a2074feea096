#pragma once

#include "terminals/drivers.h"
#include "terminals/terminal_registry.h"
#include "terminals/worker.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace qelvan::db {
class Database;
}

namespace qelvan::forms {
class DataEntryWindow;
}

namespace qelvan::terminals::ui {

class DownloadWindow;

// The open connection the registry window holds and the download window uses.
// The driver lives on the worker's thread; only jobs posted there touch it.
struct OpenConnection {
    TerminalWorker worker;
    std::unique_ptr<TerminalDriver> driver;
    Terminal terminal;
};

// TConnectionFrm, "ارتباط با دستگاه حضور و غياب": the terminal registry in a
// data-entry window, with the model's picture, a status line and the
// connect, punch data and end buttons. While connected the registry can be
// neither edited nor scrolled.
class ConnectionWindow : public QDialog {
    Q_OBJECT

public:
    ConnectionWindow(db::Database& db, DriverEnvironment environment, QWidget* parent = nullptr);
    ~ConnectionWindow() override;

    forms::DataEntryWindow* registry() const { return registry_; }
    QLabel* status() const { return status_; }
    QComboBox* typeBox() const { return typeBox_; }
    bool isConnected() const { return connected_; }
    DriverKind currentDriver() const { return chooser_.current(); }
    bool busy() const { return open_->worker.busy(); }
    DownloadWindow* downloadWindow() const;
    // Reply timeout of the drivers this window opens.
    void setDriverOptions(DriverOptions options) { options_ = std::move(options); }

public slots:
    void connectTerminal(); // connectFinished follows
    void disconnectTerminal();
    void openPunchData();

signals:
    void connectFinished(bool ok);

protected:
    void done(int result) override;

private:
    void setConnected(bool connected);
    void showPicture(const QString& model);
    void useConnectionType(int type);

    db::Database& db_;
    DriverEnvironment environment_;
    DriverOptions options_;
    DriverChooser chooser_;
    std::unique_ptr<OpenConnection> open_;
    forms::DataEntryWindow* registry_ = nullptr;
    QComboBox* typeBox_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* connect_ = nullptr;
    QPushButton* data_ = nullptr;
    QPushButton* end_ = nullptr;
    bool connected_ = false;
    QPointer<DownloadWindow> download_;
};

} // namespace qelvan::terminals::ui
