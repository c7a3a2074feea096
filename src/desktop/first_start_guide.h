#pragma once

#include "masterdata/first_start.h"

#include <QSet>
#include <QWizard>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;

namespace qelvan::db {
class Database;
}

namespace qelvan::desktop {

// The first-start guide: the organisation, its administrator (only while the
// database has no user), the day length, the working week, the year's
// calendar with the official holidays, a default shift and sample data. Every
// page but the administrator's can be skipped ("از اين مرحله بگذر"); what is
// skipped keeps the program's defaults. Finishing applies it all in one
// transaction, then makes the sample data when asked.
class FirstStartGuide : public QWizard {
    Q_OBJECT

public:
    enum Page { Organisation, Administrator, DayLength, Week, Calendar, Shift, Sample };

    FirstStartGuide(db::Database& db, bool withAdministrator, QWidget* parent = nullptr);

    QString adminName() const;
    QString adminPassword() const;
    // What finishing did, one line each.
    const QStringList& done() const { return done_; }
    // Skips the current page (as its button does).
    void skipPage();
    bool skipped(Page page) const { return skipped_.contains(page); }
    // The plan the pages make, skipped pages left out.
    masterdata::StartPlan plan() const;

protected:
    bool validateCurrentPage() override;
    void initializePage(int id) override;

private:
    void accept() override;
    void showError(const QString& text);
    void chooseLogo();
    void showHolidays();
    bool sampleChosen() const;

    db::Database& db_;
    QSet<int> skipped_;
    bool skipping_ = false;
    QStringList done_;
    QLineEdit* organisation_ = nullptr;
    QLabel* logoLabel_ = nullptr;
    QByteArray logo_;
    QLineEdit* adminName_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* repeat_ = nullptr;
    QLineEdit* dayLength_ = nullptr;
    QCheckBox* friday_ = nullptr;
    QRadioButton* thursdayHalf_ = nullptr;
    QRadioButton* thursdayFull_ = nullptr;
    QRadioButton* thursdayHoliday_ = nullptr;
    QSpinBox* year_ = nullptr;
    QListWidget* holidays_ = nullptr;
    QLineEdit* shiftFrom_ = nullptr;
    QLineEdit* shiftTo_ = nullptr;
    QLineEdit* thursdayTo_ = nullptr;
    QCheckBox* sample_ = nullptr;
    QSpinBox* employees_ = nullptr;
};

} // namespace qelvan::desktop
