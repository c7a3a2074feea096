/*
 * Both layout editors: each window wraps its layout service in an editing subclass. On load, that
 * subclass turns the stored field name or kind code into an index for an options editor. Before
 * the base check, it turns the index back into the name or code. The summary window shows its
 * alignment and format choices as radio groups that drive hidden combo boxes and mirror their
 * index and enabled state. The punch window adds its own editable format box, filled from the
 * chosen kind's formats, which reaches the record only through save.
 */
#include "exports/ui/layout_windows.h"

#include "exports/export_layouts.h"
#include "forms/details_layout.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qelvan::exports::ui {

namespace {

using forms::FieldDef;
using forms::FieldKind;
using services::Record;

// The window's pick lists keep a position; the table keeps the source name.
class SummaryLayoutEditing : public SummaryLayoutService {
public:
    using SummaryLayoutService::SummaryLayoutService;

    // For each row, fldChoice becomes the index of the source whose fldName equals the trimmed
    // stored name. The loop does not stop, so with duplicate names the last index wins. An unknown
    // name leaves a null choice.
    QList<Record> load() const override
    {
        QList<Record> rows = SummaryLayoutService::load();
        for (Record& r : rows) {
            const QString name = r.value("fldName").toString().trimmed();
            QVariant choice;
            for (int i = 0; i < SummarySources().size(); ++i)
                if (name == SummarySources()[i].fldName)
                    choice = i;
            r.insert("fldChoice", choice);
        }
        return rows;
    }

protected:
    // A null or out-of-range choice leaves the stored fldName untouched before the base check.
    void check(Record& record, bool isNew) override
    {
        const QVariant choice = record.value("fldChoice");
        if (!choice.isNull() && choice.toInt() >= 0 && choice.toInt() < SummarySources().size())
            record.insert("fldName", SummarySources()[choice.toInt()].fldName);
        SummaryLayoutService::check(record, isNew);
    }
};

class PunchLayoutEditing : public PunchLayoutService {
public:
    using PunchLayoutService::PunchLayoutService;

    QList<Record> load() const override
    {
        QList<Record> rows = PunchLayoutService::load();
        for (Record& r : rows)
            r.insert("kindChoice", kindIndex(r.value("FieldName").toString()));
        return rows;
    }

    // The first kind whose code matches, ignoring case and surrounding spaces: " abc " matches
    // "ABC". No match gives a null QVariant.
    static QVariant kindIndex(const QString& code)
    {
        for (int i = 0; i < PunchKinds().size(); ++i)
            if (code.trimmed().compare(PunchKinds()[i].code, Qt::CaseInsensitive) == 0)
                return i;
        return {};
    }

protected:
    // Unlike the summary editor, an invalid choice here clears FieldName to an empty string.
    void check(Record& record, bool isNew) override
    {
        const QVariant choice = record.value("kindChoice");
        record.insert("FieldName",
            choice.isNull() || choice.toInt() < 0 || choice.toInt() >= PunchKinds().size()
                ? QString()
                : QString(PunchKinds()[choice.toInt()].code));
        PunchLayoutService::check(record, isNew);
    }
};

// Captions are listed in source or kind order, so an option's index equals its list index; load
// and check depend on this.
QStringList captions(bool summary)
{
    QStringList c;
    if (summary)
        for (const SummarySource& s : SummarySources())
            c << s.caption;
    else
        for (const PunchKind& k : PunchKinds())
            c << k.caption;
    return c;
}

forms::FormDef summaryForm()
{
    forms::FormDef f;
    f.title = kLayoutTitle;
    // fldName stays a hidden field so that check can write the chosen source's name back into the
    // record.
    f.fields << FieldDef{"ColNo", "ستون", FieldKind::Integer, true}
             << FieldDef{"fldChoice", "نام فيلد", FieldKind::Options, true, 0, {}, false, captions(true)}
             << FieldDef{"fldLen", "طول", FieldKind::Integer}
             << FieldDef{"Seprator", "کاراکتر جدا کننده", FieldKind::Text, false, 50}
             << FieldDef{"fillSpaceChar", "کاراکتر فضاي خالي", FieldKind::Text, false, 50}
             << FieldDef{"Align", "محل قرار گيري", FieldKind::Options, false, 0, {}, false, {"راست", "چپ"}}
             << FieldDef{"Format", "فرمت", FieldKind::Options, false, 0, {}, false, {"دقيقه", "ساعت"}}
             << FieldDef{"fldName", "", FieldKind::Hidden};
    return f;
}

forms::FormDef punchForm()
{
    forms::FormDef f;
    f.title = kLayoutTitle;
    // FieldName and FormatNo are hidden and set only by check and save; the user edits kindChoice
    // and the separate format box.
    f.fields << FieldDef{"FormatText", "فرمت", FieldKind::Hidden, true}
             << FieldDef{"Space", "تعداد کارکتر", FieldKind::Integer, true}
             << FieldDef{"FieldText", "نام فيلد", FieldKind::Hidden, true}
             << FieldDef{"Row", "رديف", FieldKind::Integer, true}
             << FieldDef{"kindChoice", "نام فيلد", FieldKind::Options, false, 0, {}, false, captions(false)}
             << FieldDef{"FieldName", "", FieldKind::Hidden} << FieldDef{"FormatNo", "", FieldKind::Hidden};
    return f;
}

// A group of radio buttons standing for a hidden choice box.
QGroupBox* radioGroup(const QString& title, const QString& name, QComboBox* box, QWidget* parent)
{
    // One radio button per item of the box. Turning a button on sets the box to that index, and
    // each button is named `name` plus its index.
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    auto* row = new QHBoxLayout(group);
    QList<QRadioButton*> buttons;
    for (int i = 0; i < box->count(); ++i) {
        auto* b = new QRadioButton(box->itemText(i), group);
        b->setObjectName(name + QString::number(i));
        row->addWidget(b);
        buttons << b;
        QObject::connect(b, &QRadioButton::toggled, box, [box, i](bool on) {
            if (on)
                box->setCurrentIndex(i);
        });
    }
    row->addStretch();
    // Auto-exclusion is switched off around setChecked so every button can be unchecked when the
    // box's index is -1. An exclusive group would keep one button on.
    auto show = [box, buttons] {
        for (int i = 0; i < buttons.size(); ++i) {
            buttons[i]->setAutoExclusive(false);
            buttons[i]->setChecked(box->currentIndex() == i);
            buttons[i]->setAutoExclusive(true);
            buttons[i]->setEnabled(box->isEnabled());
        }
    };
    // A change of index from outside, such as a record being loaded, re-syncs the buttons.
    QObject::connect(box, &QComboBox::currentIndexChanged, group, show);
    // The window enables its editors as editing starts and ends.
    struct EnableWatch : QObject {
        std::function<void()> changed;
        // Returning false lets the enable change reach the box as usual; the filter only re-syncs
        // the buttons' enabled state.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::EnabledChange)
                changed();
            return false;
        }
    };
    auto* watch = new EnableWatch;
    // Parented to the group, so the watcher is deleted along with the buttons that `show` touches.
    watch->setParent(group);
    watch->changed = show;
    box->installEventFilter(watch);
    show();
    return group;
}

} // namespace

SummaryLayoutWindow::SummaryLayoutWindow(db::Database& db, QWidget* parent)
    : DataEntryWindow(std::make_unique<SummaryLayoutEditing>(db), summaryForm(), parent)
{
    setObjectName("TfrmExportTextFormat");
    // Options editors are assumed to be combo boxes; the cast relies on the form definition.
    auto* sources = static_cast<QComboBox*>(editor("fldChoice"));
    sources->setMaxVisibleItems(12);
    forms::RelayDetails(*this, [this](QWidget* page) {
        auto* form = new QFormLayout;
        form->addRow("شماره ستون :", editor("ColNo"));
        form->addRow("فيلد محاسباتي :", editor("fldChoice"));
        form->addRow("طول :", editor("fldLen"));
        form->addRow("کاراکتر جدا کننده :", editor("Seprator"));
        form->addRow("کاراکتر فضاي خالي :", editor("fillSpaceChar"));
        auto* align = static_cast<QComboBox*>(editor("Align"));
        auto* format = static_cast<QComboBox*>(editor("Format"));
        auto* radios = new QHBoxLayout;
        radios->addWidget(radioGroup(" محل قرار گيري ", "rgAlign", align, page));
        radios->addWidget(radioGroup(" فرمت ", "rgFormat", format, page));
        // The two combo boxes are kept as hidden editors on the page, and the radio groups set
        // their index.
        align->setParent(page);
        format->setParent(page);
        align->hide();
        format->hide();
        auto* column = new QVBoxLayout(page);
        column->addLayout(form);
        column->addLayout(radios);
        column->addStretch();
    });
}

// Finds a button by its object name, e.g. "rgFormat1" for the second format button.
QRadioButton* SummaryLayoutWindow::choice(const QString& name) const
{
    return findChild<QRadioButton*>(name);
}

// The new column number is one past the highest stored one, and at least 1: columns 1, 2 and 5
// give 6, and an empty table gives 1. Every choice starts at its first option.
void SummaryLayoutWindow::beforeInsert(Record& record)
{
    int next = 1;
    for (const Record& r : service().load())
        next = std::max(next, r.value("ColNo").toInt() + 1);
    record.insert("ColNo", next);
    record.insert("fldChoice", 0);
    record.insert("Align", 0);
    record.insert("Format", 0);
}

PunchLayoutWindow::PunchLayoutWindow(db::Database& db, QWidget* parent)
    : DataEntryWindow(std::make_unique<PunchLayoutEditing>(db), punchForm(), parent)
{
    setObjectName("TfrmExportIOTextFormat");
    // The format box is not a form field; save copies its text into the record.
    format_ = new QComboBox(this);
    format_->setObjectName("cbFormat");
    format_->setEditable(true);
    forms::RelayDetails(*this, [this](QWidget* page) {
        auto* form = new QFormLayout(page);
        form->addRow("رديف:", editor("Row"));
        form->addRow("نام فيلد:", editor("kindChoice"));
        form->addRow("تعداد کارکتر:", editor("Space"));
        format_->setParent(page);
        form->addRow("فرمت:", format_);
    });
    // Leaving the kind list refills the formats.
    connect(kindBox(), &QComboBox::activated, this, [this] { refillFormats(); });
    // Editing with no rows says so.
    QAction* editing = action("edit");
    // Every handler of the edit action is removed and replaced by startEditing, which checks for
    // rows first.
    disconnect(editing, &QAction::triggered, nullptr, nullptr);
    connect(editing, &QAction::triggered, this, [this] { startEditing(); });
    // The format box is editable exactly when the kind list is.
    struct EnableWatch : QObject {
        QComboBox* follower = nullptr;
        bool eventFilter(QObject* watched, QEvent* e) override
        {
            if (e->type() == QEvent::EnabledChange)
                follower->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
            return false;
        }
    };
    // Parented to the format box, so the watcher is deleted with it.
    auto* watch = new EnableWatch;
    watch->setParent(format_);
    watch->follower = format_;
    kindBox()->installEventFilter(watch);
    format_->setEnabled(kindBox()->isEnabled());
}

QComboBox* PunchLayoutWindow::kindBox() const
{
    return static_cast<QComboBox*>(editor("kindChoice"));
}

void PunchLayoutWindow::startEditing()
{
    if (rowCount() == 0) {
        showMessage(kNoRecordMessage);
        return;
    }
    edit();
}

// The box is cleared first, so an invalid kind index leaves it empty. Otherwise the kind's first
// format is selected, or none when the kind has no formats.
void PunchLayoutWindow::refillFormats()
{
    format_->clear();
    const int kind = kindBox()->currentIndex();
    if (kind < 0 || kind >= PunchKinds().size())
        return;
    format_->addItems(PunchKinds()[kind].formats);
    format_->setCurrentIndex(PunchKinds()[kind].formats.isEmpty() ? -1 : 0);
}

void PunchLayoutWindow::beforeInsert(Record&)
{
    format_->clear();
}

// The list is refilled from the kind box's current index. A stored FormatNo is clamped into the
// list: 7 with three formats shows the third, and a negative number shows none.
void PunchLayoutWindow::beforeEdit(Record& record)
{
    refillFormats();
    const PunchKind* kind = FindPunchKind(record.value("FieldName").toString());
    // A typed value shows as stored (by index it would show the hint, and a
    // save would store the hint in its place).
    if (kind && kind->typedValue)
        format_->setEditText(record.value("FormatText").toString());
    else if (kind && !kind->formats.isEmpty())
        format_->setCurrentIndex(
            std::clamp(record.value("FormatNo").toInt(), -1, int(kind->formats.size()) - 1));
}

void PunchLayoutWindow::save(Record& record)
{
    const QString text = format_->currentText();
    record.insert("FormatText", text);
    // FormatNo is written only when the text is exactly the selected item; typed text leaves the
    // record's FormatNo as it was.
    const int chosen = format_->findText(text);
    if (chosen >= 0 && chosen == format_->currentIndex())
        record.insert("FormatNo", chosen);
    DataEntryWindow::save(record);
}

} // namespace qelvan::exports::ui
