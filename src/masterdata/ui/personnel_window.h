#pragma once

#include "forms/data_entry_window.h"
#include "masterdata/personnel.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace qelvan::masterdata::ui {

// The employees (TPersonelFrm): the list with each one's shift, group,
// employment type and unit, and the details in reading order with the
// look-ups' ".." buttons, the photograph, the web-portal fields and the
// static shift box. The checks are the service's; a refusal puts the cursor
// into the box it is about.
class PersonnelWindow : public forms::DataEntryWindow {
    Q_OBJECT

public:
    PersonnelWindow(db::Database& db, punches::MarkerCards markers, QWidget* parent = nullptr);
    // With the marker cards of this user's settings.
    explicit PersonnelWindow(db::Database& db, QWidget* parent = nullptr);

    // The photograph as it will be stored (JPEG), empty for none.
    QByteArray photo() const { return photo_; }
    // Reads a picture file as the new photograph; false with a message when
    // it is no picture.
    bool loadPhoto(const QString& path);
    void clearPhoto();
    // "پيش فرض": the organisation's default web-portal password for the row.
    QPushButton* defaultPasswordButton() const { return defaultPassword_; }
    // "تعيين رمز پيش فرض...": sets the organisation's default web-portal
    // password, as `qelvan-cli portal-password set` does; false with a
    // message when refused.
    bool setPortalDefault(const QString& password, const QString& repeat);
    QPushButton* setDefaultPasswordButton() const { return setDefault_; }
    // Opens the code-and-name editor of a look-up's list (its ".." button).
    void editList(const QString& column);

signals:
    // The code-and-name editor opened by a ".." button, before it runs modally.
    void listEditorOpened(QDialog* editor);

protected:
    void beforeInsert(services::Record& record) override;
    void beforeEdit(services::Record& record) override;
    void save(services::Record& record) override;

private:
    void layOut(QWidget* page);
    void showPhoto();
    void updatePasswordState(bool editing);
    void reloadChoices(const QString& column);

    db::Database& db_;
    QByteArray photo_;
    bool photoChanged_ = false;
    QString pendingPassword_;
    QLabel* picture_ = nullptr;
    QLabel* passwordState_ = nullptr;
    QPushButton* defaultPassword_ = nullptr;
    QPushButton* setDefault_ = nullptr;
};

} // namespace qelvan::masterdata::ui
