#pragma once

#include "calc/work_selection.h"
#include "punches/punch.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace qelvan::punches::ui {

// A read-only list of loaded punches in the columns a window chooses, the
// date and time as the file or the terminal gave them. It shows the caller's
// vector without copying it: setPunches again after the vector changes.
class PunchListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Column { Terminal, Kind, Date, Time, Name, Card };
    struct ColumnCaption {
        Column column;
        QString caption;
    };

    PunchListModel(QList<ColumnCaption> columns, QObject* parent = nullptr);

    void setPunches(const std::vector<Punch>& punches);
    // Only the punches of these days are shown; all of them without a range.
    void setRange(std::optional<calc::DayRange> range);
    // Names by card, for the Name column.
    void setNames(QHash<QString, QString> names);

    // The punch of a shown row.
    const Punch& punchAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void refilter();

    QList<ColumnCaption> columns_;
    const std::vector<Punch>* punches_ = nullptr;
    std::optional<calc::DayRange> range_;
    std::vector<size_t> shown_; // positions in *punches_ within the range
    QHash<QString, QString> names_;
};

} // namespace qelvan::punches::ui
