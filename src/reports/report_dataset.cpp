/*
 * Holds the in-memory tables a report template binds to and turns their cells into printed text. A
 * Dataset keeps named columns looked up case-insensitively, rows padded to the column count, and a
 * text rule per column that text() applies through RuleText. rowsWhere answers lookups by value
 * from a per-column key index built on first use and dropped whenever rows change. ReportData owns
 * the datasets by lower-cased name, along with the follower refills and detail-to-master links
 * registered for them.
 */
#include "reports/report_dataset.h"

#include "reports/report_data.h"

#include <QTime>

#include <cmath>

namespace qelvan::reports {

QString MinutesToText(long long minutes)
{
    // Unpadded and truncating: 307 reads 5:7, where MinuteSumText gives 05:07.
    return QString::number(minutes / 60) + ":" + QString::number(minutes % 60);
}

QString RuleText(const QVariant& value, TextRule rule)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (rule) {
    case TextRule::Plain:
        if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            // Whole numbers print without decimals (3.0 as 3); the 1e15 limit keeps the cast to
            // long long in range. Others get two decimals: 2.5 as 2.50.
            if (d == std::floor(d) && std::abs(d) < 1e15)
                return QString::number(static_cast<long long>(d));
            return QString::number(d, 'f', 2);
        }
        return value.toString();
    case TextRule::MinuteSum:
        return MinuteSumText(std::llround(value.toDouble()));
    case TextRule::Balance:
        return BalanceText(std::llround(value.toDouble()));
    // Here the value is minutes, not days as in TimeOfDayText; it wraps into one day, negatives
    // too: -30 reads 23:30 and 1500 reads 01:00.
    case TextRule::TimeOfDay: {
        const long long m = std::llround(value.toDouble());
        if (m == 0)
            return {};
        const long long inDay = ((m % 1440) + 1440) % 1440;
        return QTime(static_cast<int>(inDay / 60), static_cast<int>(inDay % 60)).toString("HH:mm");
    }
    case TextRule::Clock:
        return MinutesToText(std::llround(value.toDouble()));
    case TextRule::Edited:
        return value.toBool() ? QString("*") : QString();
    }
    return value.toString();
}

Dataset::Dataset(QString name, QStringList columns)
    : name_(std::move(name))
    , columns_(std::move(columns))
{
    // Keys are lower-cased, so lookups ignore case; of two columns differing only in case, the
    // later one is found.
    for (int i = 0; i < columns_.size(); ++i)
        index_.insert(columns_[i].toLower(), i);
    rules_.fill(TextRule::Plain, columns_.size());
}

int Dataset::column(const QString& name) const
{
    return index_.value(name.toLower(), -1);
}

void Dataset::setRule(const QString& column, TextRule rule)
{
    const int c = this->column(column);
    if (c >= 0)
        rules_[c] = rule;
}

void Dataset::addRow(QVariantList values)
{
    // Missing trailing values become invalid QVariants and extra ones are dropped; any cached key
    // index is stale after the change.
    values.resize(columns_.size());
    rows_.append(std::move(values));
    keyIndex_.clear();
}

void Dataset::clearRows()
{
    rows_.clear();
    keyIndex_.clear();
}

const QVariant& Dataset::at(int row, int column) const
{
    static const QVariant none;
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size())
        return none;
    return rows_[row][column];
}

Dataset::Key Dataset::keyOf(const QVariant& value)
{
    Key key;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        key.kind = Key::Invalid;
        break;
    case QMetaType::Int:
    case QMetaType::Short:
        // Int 5, LongLong 5 and Double 5.0 all give the same Number key. Integers at or beyond
        // 2^53 can't all be held exactly as a double, so they become Other, which forces a scan.
        key.kind = Key::Number;
        key.number = value.toInt();
        break;
    case QMetaType::Long:
    case QMetaType::LongLong: {
        constexpr long long kExact = 1LL << 53;
        const long long n = value.toLongLong();
        key.kind = n > -kExact && n < kExact ? Key::Number : Key::Other;
        key.number = static_cast<double>(n);
        break;
    }
    case QMetaType::Double:
        key.kind = Key::Number;
        // -0 and 0 are one key.
        key.number = value.toDouble() + 0.0;
        break;
    case QMetaType::QString:
        key.kind = Key::Text;
        key.text = value.toString();
        break;
    default:
        key.kind = Key::Other;
    }
    return key;
}

const QList<int>& Dataset::rowsWhere(int column, const QVariant& key) const
{
    static const QList<int> none;
    if (column < 0 || column >= columns_.size())
        return none;
    auto index = keyIndex_.find(column);
    if (index == keyIndex_.end()) {
        index = keyIndex_.insert(column, {});
        // The first Other value stops the loop and discards the partial index, so that column is
        // scanned on every lookup until rows change.
        for (int row = 0; row < rows_.size() && !index->searched; ++row) {
            const Key k = keyOf(rows_[row][column]);
            index->searched = k.kind == Key::Other;
            index->numbers = index->numbers || k.kind == Key::Number;
            index->texts = index->texts || k.kind == Key::Text;
            index->rows[k].append(row);
        }
        if (index->searched)
            index->rows.clear();
    }
    const Key k = keyOf(key);
    // A number meets a text of the column by QVariant's own reading of it.
    const bool keyed = !index->searched && k.kind != Key::Other && !(k.kind == Key::Number && index->texts)
        && !(k.kind == Key::Text && index->numbers);
    if (keyed) {
        const auto it = index->rows.find(k);
        return it == index->rows.end() ? none : *it;
    }
    // found_ is shared by every scan, so the returned reference holds only until the next scanning
    // call on this dataset.
    found_.clear();
    for (int row = 0; row < rows_.size(); ++row)
        if (rows_[row][column] == key)
            found_.append(row);
    return found_;
}

QString Dataset::text(int row, int column) const
{
    return RuleText(value(row, column), rule(column));
}

void ReportData::add(Dataset dataset)
{
    const QString key = dataset.name().toLower();
    // A dataset of the same name in any case replaces the earlier one; each lives behind its own
    // pointer, so pointers from find stay put while others are added.
    datasets_[key] = std::make_unique<Dataset>(std::move(dataset));
}

void ReportData::addFollower(Dataset dataset, const QString& master, Refill refill)
{
    const QString key = dataset.name().toLower();
    add(std::move(dataset));
    followers_[key] = {master, std::move(refill)};
}

void ReportData::link(
    const QString& detail, const QString& detailKey, const QString& master, const QString& masterKey)
{
    links_[detail.toLower()] = {detailKey, master, masterKey};
}

Dataset* ReportData::find(const QString& name)
{
    const auto it = datasets_.find(name.toLower());
    return it == datasets_.end() ? nullptr : it->second.get();
}

const Dataset* ReportData::find(const QString& name) const
{
    const auto it = datasets_.find(name.toLower());
    return it == datasets_.end() ? nullptr : it->second.get();
}

const ReportData::Link* ReportData::linkOf(const QString& detail) const
{
    const auto it = links_.find(detail.toLower());
    return it == links_.end() ? nullptr : &it->second;
}

} // namespace qelvan::reports
