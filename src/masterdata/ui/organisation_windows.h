#pragma once

#include "forms/grid_edit_window.h"
#include "forms/master_detail_window.h"
#include "masterdata/organisation.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qelvan::masterdata::ui {

// The organisation profile (TOrgPropertyFrm): the one row, in edit as soon
// as it shows. "ثبت" stores it and closes; "انصراف" drops the change and closes.
class OrganisationWindow : public QWidget {
    Q_OBJECT

public:
    explicit OrganisationWindow(db::Database& db, QWidget* parent = nullptr);

    QLineEdit* field(const QString& column) const;
    // The logo as it will be stored (PNG), empty for none.
    QByteArray logo() const { return logo_; }
    // Reads a picture file as the new logo; false with a message when it is no picture.
    bool loadLogo(const QString& path);
    void clearLogo();
    bool post();

    bool quietMessages = false;
    QString lastMessage;

signals:
    void messageShown(const QString& text);

private:
    void showLogo();
    void showMessage(const QString& text);

    OrganisationProfileService service_;
    services::Record record_;
    QByteArray logo_;
    QPlainTextEdit* address_ = nullptr;
    QLabel* picture_ = nullptr;
};

// Provinces and their cities (TIOOstanOShahrFrm).
class ProvincesWindow : public forms::MasterDetailWindow {
    Q_OBJECT

public:
    explicit ProvincesWindow(db::Database& db, QWidget* parent = nullptr);
};

// Groups with their default shift, edited in place (TGroupFrm).
class GroupsWindow : public forms::GridEditWindow {
    Q_OBJECT

public:
    explicit GroupsWindow(db::Database& db, QWidget* parent = nullptr);
};

} // namespace qelvan::masterdata::ui
