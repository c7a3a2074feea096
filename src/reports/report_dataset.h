#pragma once

// The data a report template prints: named datasets of named columns and
// rows, the way each column reads, and the few texts a command fills in.
//
// A new report feeds the engine like this:
//
//     Dataset slip("frxDBRepFishMaster", {"PersonID", "FullName", "Mablagh"});
//     slip.setRule("Mablagh", TextRule::Plain);
//     slip.addRow({7, "رضايي علي", 1250000});
//     ReportData data;
//     data.add(std::move(slip));
//     data.add(std::move(items));                       // "frxDBDRepFishH"
//     data.link("frxDBDRepFishH", "PersonID", "frxDBRepFishMaster", "PersonID");
//     data.texts["TxtDate"] = "1403/07";
//
// A template binds to a dataset by its name (DataSetName) and to its columns
// by name, case-insensitively. A linked dataset printed by a detail band
// shows the rows whose key equals its master's current row; a follower is
// refilled whenever its master's current row changes (per-person totals
// beside daily rows).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

namespace qelvan::reports {

enum class TextRule {
    Plain, // numbers and texts as they are
    MinuteSum, // minutes: MinuteSumText
    Balance, // minutes: BalanceText
    TimeOfDay, // minutes since midnight, 0 = none: empty or HH:mm
    Clock, // minutes: hours ":" minutes without padding (65 is 1:5)
    Edited, // a flag: "*" when set
};

// The text of a value under a rule.
QString RuleText(const QVariant& value, TextRule rule);
// Minutes as hours ":" minutes, neither padded: 65 is "1:5", 600 is "10:0".
QString MinutesToText(long long minutes);

class Dataset {
public:
    Dataset() = default;
    Dataset(QString name, QStringList columns);

    const QString& name() const { return name_; }
    const QStringList& columns() const { return columns_; }
    // The column's index by name (any case); -1 when there is none.
    int column(const QString& name) const;
    void setRule(const QString& column, TextRule rule);
    TextRule rule(int column) const { return rules_.value(column, TextRule::Plain); }

    // A row of one value per column, in the order of columns().
    void addRow(QVariantList values);
    void clearRows();
    int rowCount() const { return static_cast<int>(rows_.size()); }
    QVariant value(int row, int column) const { return at(row, column); }
    // The value in place; an invalid one outside the table.
    const QVariant& at(int row, int column) const;
    QString text(int row, int column) const;

    // The rows whose value in `column` equals `key` as QVariant compares
    // them, in order. A column is indexed on its first look-up and the index
    // kept until the rows change, so a detail band joins its master in time
    // linear in the rows.
    const QList<int>& rowsWhere(int column, const QVariant& key) const;

private:
    // A value's place in a column's index: numbers of the signed integer
    // and double types by value (integers while a double holds them
    // exactly), texts by text, the invalid value alone. Other types compare
    // by rules of their own (unsigned against signed, floats as floats, a
    // text against a number read as a number): those look-ups go row by row.
    struct Key {
        enum Kind : char { Invalid, Number, Text, Other } kind = Invalid;
        double number = 0;
        QString text;
        bool operator==(const Key& o) const
        {
            return kind == o.kind && (kind == Number ? number == o.number : kind != Text || text == o.text);
        }
    };
    friend size_t qHash(const Key& key, size_t seed) noexcept
    {
        return key.kind == Key::Number ? qHash(key.number, seed)
            : key.kind == Key::Text    ? qHash(key.text, seed)
                                       : qHash(static_cast<int>(key.kind), seed);
    }
    static Key keyOf(const QVariant& value);
    struct ColumnIndex {
        bool searched = false; // a value of another type: look row by row
        bool numbers = false;
        bool texts = false;
        QHash<Key, QList<int>> rows;
    };

    QString name_;
    QStringList columns_;
    QHash<QString, int> index_;
    QList<TextRule> rules_;
    QList<QVariantList> rows_;
    mutable QHash<int, ColumnIndex> keyIndex_; // by column
    mutable QList<int> found_; // the rows of the last look-up made row by row
};

class ReportData {
public:
    // Fills a follower from its master's current row.
    using Refill = std::function<void(Dataset& follower, const Dataset& master, int row)>;

    void add(Dataset dataset);
    // A dataset refilled whenever the master's current row changes.
    void addFollower(Dataset dataset, const QString& master, Refill refill);
    // Rows of `detail` whose `detailKey` equals `masterKey` of the master's
    // current row, when a detail band prints it.
    void link(
        const QString& detail, const QString& detailKey, const QString& master, const QString& masterKey);

    Dataset* find(const QString& name);
    const Dataset* find(const QString& name) const;

    struct Follower {
        QString master;
        Refill refill;
    };
    struct Link {
        QString detailKey;
        QString master;
        QString masterKey;
    };
    const std::map<QString, Follower>& followers() const { return followers_; }
    const Link* linkOf(const QString& detail) const;

    // Named text objects filled before printing (memFD, memTD, memRepD,
    // memRepCaption, TxtDate) and values of template variables.
    QHash<QString, QString> texts;
    QHash<QString, QVariant> variables;
    // Pictures by a key a picture object names: "Logo" for the organisation's
    // logo; picture columns of datasets are read as columns.
    QHash<QString, QByteArray> pictures;

private:
    std::map<QString, std::unique_ptr<Dataset>> datasets_; // by lower-case name
    std::map<QString, Follower> followers_;
    std::map<QString, Link> links_;
};

} // namespace qelvan::reports
