/*
 * Backs a read-only table of punches by pointing at the caller's vector. When a day range is set,
 * it keeps in shown_ the positions of the punches whose day lies in the range. setPunches and
 * setRange reset the model and rebuild shown_, while setNames only repaints. rowCount, punchAt and
 * data read through shown_ when a range is set and index the vector directly when not.
 */
#include "punches/ui/punch_list_model.h"

namespace qelvan::punches::ui {

PunchListModel::PunchListModel(QList<ColumnCaption> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , columns_(std::move(columns))
{
}

void PunchListModel::setPunches(const std::vector<Punch>& punches)
{
    beginResetModel();
    // Only the address is kept, so the vector must outlive the model or be replaced by another
    // setPunches call.
    punches_ = &punches;
    refilter();
    endResetModel();
}

void PunchListModel::setRange(std::optional<calc::DayRange> range)
{
    beginResetModel();
    range_ = range;
    refilter();
    endResetModel();
}

void PunchListModel::setNames(QHash<QString, QString> names)
{
    names_ = std::move(names);
    // Names change no row count, so a dataChanged over the whole table repaints it without a
    // reset; an empty table needs no signal.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void PunchListModel::refilter()
{
    shown_.clear();
    // Without a range, shown_ stays empty and unused, because rowCount and punchAt then index the
    // vector directly.
    if (!punches_ || !range_)
        return;
    for (size_t i = 0; i < punches_->size(); ++i) {
        const int32_t day = (*punches_)[i].day;
        // Both ends are inclusive: a range with first 10 and last 12 keeps days 10, 11 and 12.
        if (day >= range_->first && day <= range_->last)
            shown_.push_back(i);
    }
}

const Punch& PunchListModel::punchAt(int row) const
{
    return (*punches_)[range_ ? shown_[static_cast<size_t>(row)] : static_cast<size_t>(row)];
}

int PunchListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !punches_)
        return 0;
    return static_cast<int>(range_ ? shown_.size() : punches_->size());
}

int PunchListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant PunchListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Punch& p = punchAt(index.row());
    switch (columns_[index.column()].column) {
    case Column::Terminal:
        return QString();
    case Column::Kind:
        return QString::fromUtf8(PunchKindText(p.kind));
    case Column::Date:
        return QString::fromStdString(p.dateText());
    case Column::Time:
        return QString::fromStdString(p.timeText());
    case Column::Name:
        // A card with no entry in the names hash shows an empty cell.
        return names_.value(QString::fromStdString(p.card));
    case Column::Card:
        return QString::fromStdString(p.card);
    }
    return {};
}

QVariant PunchListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace qelvan::punches::ui
