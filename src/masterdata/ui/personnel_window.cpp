/*
 * Builds the personnel entry window on top of the generic data-entry window. personnelForm turns
 * the personnel column catalogue into field definitions. layOut then places the generated editors
 * by column name in a grid of label-box-button triples, a web-portal group and a photo column, and
 * adds ".." buttons that open a list editor or the provinces window. The photo and the portal
 * default password live outside the form's editors: beforeInsert and beforeEdit reset or load the
 * photo, and save adds each to the record only when set. The enabled state of the post action
 * stands for edit mode and drives the photo buttons and the default-password controls.
 */
#include "masterdata/ui/personnel_window.h"

#include "forms/picture_file.h"

#include "core/user_error.h"
#include "forms/details_layout.h"
#include "forms/jalali_date_edit.h"
#include "forms/month_view_dialog.h"
#include "masterdata/organisation_settings.h"
#include "masterdata/reference_lists.h"
#include "masterdata/ui/organisation_windows.h"
#include "masterdata/ui/simple_editor.h"
#include "punches/marker_cards.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qelvan::masterdata::ui {

namespace {

using forms::FieldDef;
using forms::FieldKind;

constexpr int kPhotoSide = 480; // larger photographs are scaled down before storing
// JPEG quality handed to ReadPictureFile together with the JPG format.
constexpr int kPhotoQuality = 85;

// The code-and-name list behind each ".." button; the two cities open the
// provinces window instead.
const std::pair<const char*, const char*> kListOf[] = {
    {"TAAHOLID", "marital"},
    {"IOSARBAZIID", "military"},
    {"GROUPSID", "groups"},
    {"VAHEDSID", "units"},
    {"IOPLACESID", "places"},
    {"SEXID", "sexes"},
    {"SEMATID", "titles"},
    {"POSTID", "posts"},
    {"MADRAKTAHSILID", "degrees"},
    {"ESTEKHDAMKINDID", "employment"},
};

// Linear search of the table; columns without a list, the two city columns among them, give
// nullptr, which layOut and editList read as "no list".
const char* listOf(const QString& column)
{
    for (const auto& [c, list] : kListOf)
        if (column == c)
            return list;
    return nullptr;
}

bool isCity(const QString& column)
{
    // The two columns whose ".." button opens the provinces window.
    return column == "MAHALEZENDEGI" || column == "MAHALETAVALOD";
}

// The captions of the details page, as the clerk knows them.
QString labelOf(const QString& column)
{
    // Captions that take precedence over the catalogue, mostly for the portal group; any other
    // column gets its catalogue caption plus " :", and a column missing from the catalogue shows
    // its raw name.
    static const QHash<QString, QString> exact{
        {"PERSONELSPASSWORD", "رمز گزارش وب :"},
        {"mobilesms", "شماره پيامک:"},
        {"MaxMamoryat", "سقف مرخصي درماه:"},
        {"ModMamoryat", "مرخصي باقيمانده از قبل:"},
        {"Maxyear", "سقف ذخيره مرخصي در سال:"},
        {"Username", "نام کاربري:"},
        {"Password", "کلمه عبور:"},
        {"IsActive", "فعال:"},
        {"RoleId", "دسترسي:"},
        {kShiftField, "شيفت کاري :"},
    };
    if (exact.contains(column))
        return exact.value(column);
    const PersonnelColumn* c = FindPersonnelColumn(column);
    return c ? c->caption + " :" : column;
}

forms::FormDef personnelForm()
{
    // listed columns are defined explicitly below and skipped in the catalogue loop, so each
    // appears once and first; kept columns stay in the record but get hidden editors.
    static const QStringList listed{"PERSONELSCODE", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES", "GROUPSID",
        "VAHEDSID", "ESTEKHDAMKINDID", kShiftField};
    static const QStringList kept{"Password", "PERSONELSTOZIHAT", "PERSONELSTYPE", "PERSONELSCARD"};
    forms::FormDef f;
    f.title = "پرسنلي";
    f.listCaption = "ليست پرسنل";
    // The list shows its columns in the order of the fields.
    f.fields << FieldDef{"PERSONELSCODE", "کد پرسنلي", FieldKind::Text, true, 100}
             << FieldDef{"PERSONELSFIRSTNAME", "نام", FieldKind::Text, true, 250}
             << FieldDef{"PERSONELSLASTNAMES", "نام خانوادگي", FieldKind::Text, true, 250}
             << FieldDef{kShiftField, "شيفت", FieldKind::Lookup, true, 0,
                    {"IOSHIFTMASTER", "SHIFT_NO", "DESCRIPT", "SHIFT_NO"}};
    // FindPersonnelColumn is dereferenced without a check, so these three columns must be in the
    // catalogue; caption and lookup come from it.
    for (const char* column : {"GROUPSID", "ESTEKHDAMKINDID", "VAHEDSID"}) {
        const PersonnelColumn* c = FindPersonnelColumn(column);
        f.fields << FieldDef{c->column, c->caption, FieldKind::Lookup, true, 0, c->lookup};
    }
    // Every remaining catalogue column becomes an optional field whose editor kind follows the
    // catalogue kind.
    for (const PersonnelColumn& c : PersonnelColumns()) {
        if (listed.contains(c.column))
            continue;
        FieldDef d{c.column, c.caption, FieldKind::Text, false, c.maxLength};
        switch (c.kind) {
        case PersonnelKind::Date:
            d.kind = FieldKind::JalaliDate;
            break;
        case PersonnelKind::Number:
            d.kind = FieldKind::Integer;
            break;
        case PersonnelKind::Choice:
            d.kind = FieldKind::Lookup;
            d.lookup = c.lookup;
            break;
        case PersonnelKind::Flag:
            d.kind = FieldKind::Bool;
            break;
        case PersonnelKind::Secret:
            d.kind = FieldKind::Password;
            break;
        case PersonnelKind::Text:
            // Only the address and the SMS number become multi-line; other text stays single-line.
            if (c.column == "PERSONELSADRESS" || c.column == "mobilesms")
                d.kind = FieldKind::Memo;
            break;
        }
        // Hidden overrides whatever the switch chose, e.g. a Secret "Password" column still ends
        // up Hidden rather than as a password box.
        if (kept.contains(c.column))
            d.kind = FieldKind::Hidden;
        f.fields << d;
    }
    return f;
}

// A double click on a date box opens the small month view; what it gives,
// even nothing, goes into the box.
class MonthViewOnDoubleClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<forms::JalaliDateEdit*>(watched);
        // Every other event, and double clicks on a disabled or read-only box or on anything that
        // is not a JalaliDateEdit, pass through untouched.
        if (event->type() != QEvent::MouseButtonDblClick || !box || box->isReadOnly() || !box->isEnabled())
            return false;
        // The month view is parented to the box's top-level window; returning true keeps the
        // double click from also reaching the box.
        box->setMaskedText(forms::PickJalaliDate(box->window()));
        return true;
    }
};

} // namespace

PersonnelWindow::PersonnelWindow(db::Database& db, punches::MarkerCards markers, QWidget* parent)
    : DataEntryWindow(std::make_unique<PersonnelService>(db, std::move(markers)), personnelForm(), parent)
    , db_(db)
{
    setObjectName("TPersonelFrm");
    // The details page is handed to layOut, which builds the editors' layout and the extra
    // controls.
    RelayDetails(*this, [this](QWidget* page) { layOut(page); });

    // One filter object, owned by the window, serves all three date boxes; a column without an
    // editor is skipped.
    auto* filter = new MonthViewOnDoubleClick(this);
    for (const char* column : {"PERSONELSTARIKHESTEKHDAM", "PERSONELSTARIKHTARK", "PERSONELSTARIKHTAVALODE"})
        if (QWidget* box = editor(column))
            box->installEventFilter(filter);
    // An enabled post action is taken to mean edit mode: entering it enables the default-password
    // button when a default is stored, and leaving it drops any pending password.
    connect(action("post"), &QAction::changed, this,
        [this] { updatePasswordState(action("post")->isEnabled()); });
    // Starts in browse state; the call does nothing while layOut has not yet created the password
    // controls.
    updatePasswordState(false);
}

// Reads the marker cards itself and delegates to the main constructor.
PersonnelWindow::PersonnelWindow(db::Database& db, QWidget* parent)
    : PersonnelWindow(db, punches::ReadMarkerCards(), parent)
{
}

void PersonnelWindow::layOut(QWidget* page)
{
    auto* outer = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    // Three label-box-button triples a line, in reading order.
    const QStringList personal{"PERSONELSCODE", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES", "PERSONELSADRESS",
        "PERSONELSMOB", "PERSONELSTEL", "PERSONELSTARIKHESTEKHDAM", "PERSONELSTARIKHTARK", "PERSONELSPEDAR",
        "PERSONELSSHENASNAME", "PERSONELSCODEMELLI", "PERSONELSTARIKHTAVALODE", "TAAHOLID", "IOSARBAZIID",
        "MAHALEZENDEGI", "GROUPSID", "VAHEDSID", "IOPLACESID", "SEXID", "SEMATID", "MAHALETAVALOD", "POSTID",
        "MADRAKTAHSILID", "ESTEKHDAMKINDID"};
    // at counts slots, three per grid row: row = at / 3, and the slot's label, box and ".." button
    // sit in columns (at % 3) * 3 plus 0, 1 and 2. E.g. at = 4 gives row 1 with the label in
    // column 3, the box in 4 and the button in 5.
    int at = 0;
    for (const QString& column : personal) {
        QWidget* box = editor(column);
        if (!box)
            continue;
        const bool wide = column == "PERSONELSADRESS";
        // The address takes a whole line: it first skips to the next line start, e.g. at = 4 moves
        // to 6, then spans columns 1 to 8 and uses up all three slots.
        if (wide && at % 3 != 0)
            at += 3 - at % 3;
        const int row = at / 3;
        const int col = (at % 3) * 3;
        auto* label = new QLabel(labelOf(column), page);
        grid->addWidget(label, row, col);
        if (wide) {
            box->setMinimumHeight(44);
            box->setMaximumHeight(52);
            grid->addWidget(box, row, col + 1, 1, 8);
            at += 3;
            continue;
        }
        grid->addWidget(box, row, col + 1);
        // Only columns backed by a list or a city get a ".." button; editList reloads their combo
        // afterwards.
        if (listOf(column) || isCity(column)) {
            auto* more = new QToolButton(page);
            more->setText("..");
            more->setObjectName("btnList_" + column);
            connect(more, &QToolButton::clicked, this, [this, column] { editList(column); });
            grid->addWidget(more, row, col + 2);
        }
        ++at;
    }
    // Only the box columns 1, 4 and 7 stretch; labels and buttons keep their size.
    for (int c = 1; c < 9; c += 3)
        grid->setColumnStretch(c, 1);
    left->addLayout(grid);

    auto* web = new QGroupBox("پورتال وب و مرخصي", page);
    auto* webGrid = new QGridLayout(web);
    const QStringList webFields{"PERSONELSPASSWORD", "mobilesms", "MaxMamoryat", "ModMamoryat", "Maxyear",
        "Username", "Password", "IsActive", "RoleId", kShiftField};
    int w = 0;
    // The insurance check box fills the first row on its own, so the portal fields start at w = 2,
    // on row 1.
    if (QWidget* insured = editor("InBimeList")) {
        webGrid->addWidget(insured, 0, 0, 1, 2);
        w = 2;
    }
    // Two label-box pairs a row: row = w / 2 and the label column is (w % 2) * 2, e.g. w = 5 gives
    // row 2 with the label in column 2 and the box in 3.
    for (const QString& column : webFields) {
        const int row = w / 2;
        const int col = (w % 2) * 2;
        webGrid->addWidget(new QLabel(labelOf(column), web), row, col);
        // No editor is placed for Password; instead a composite applies the stored default as a
        // pending password, shows its state, and lets the clerk set a new default.
        if (column == "Password") {
            auto* box = new QWidget(web);
            auto* line = new QHBoxLayout(box);
            line->setContentsMargins(0, 0, 0, 0);
            defaultPassword_ = new QPushButton("پيش فرض", box);
            defaultPassword_->setObjectName("btnDefaultPassword");
            passwordState_ = new QLabel(box);
            passwordState_->setObjectName("lblPasswordState");
            setDefault_ = new QPushButton("تعيين رمز پيش فرض...", box);
            setDefault_->setObjectName("btnSetDefaultPassword");
            line->addWidget(defaultPassword_);
            line->addWidget(passwordState_, 1);
            line->addWidget(setDefault_);
            connect(setDefault_, &QPushButton::clicked, this, [this] {
                // The dialog lives on the stack and exec() blocks until it closes, so the lambdas
                // below can capture its locals by reference.
                QDialog ask(this);
                ask.setWindowTitle("رمز پيش فرض پورتال وب");
                auto* form = new QFormLayout(&ask);
                auto* first = new QLineEdit(&ask);
                auto* again = new QLineEdit(&ask);
                for (QLineEdit* e : {first, again})
                    e->setEchoMode(QLineEdit::Password);
                form->addRow("رمز تازه (دست کم 8 نويسه):", first);
                form->addRow("تکرار رمز:", again);
                auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
                form->addRow(buttons);
                // OK closes the dialog only when setPortalDefault succeeds; a mismatch or a
                // refusal keeps it open with the typed text.
                connect(buttons, &QDialogButtonBox::accepted, &ask, [&] {
                    if (setPortalDefault(first->text(), again->text()))
                        ask.accept();
                });
                connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
                ask.exec();
            });
            webGrid->addWidget(box, row, col + 1);
            connect(defaultPassword_, &QPushButton::clicked, this, [this] {
                // The stored default is read at the click; if none is stored the pending password
                // is empty, the state label is cleared and save adds nothing.
                pendingPassword_ = PortalDefaultPassword(db_);
                passwordState_->setText(pendingPassword_.isEmpty() ? QString() : "رمز پيش فرض داده مي شود");
            });
        } else if (QWidget* box = editor(column)) {
            if (column == "mobilesms")
                box->setMaximumHeight(48);
            // A check box's own text is cleared, since the grid label already names it, and it is
            // aligned to the leading edge instead of stretching.
            if (auto* check = qobject_cast<QCheckBox*>(box)) {
                check->setText(QString());
                webGrid->addWidget(box, row, col + 1, Qt::AlignLeading | Qt::AlignVCenter);
            } else {
                webGrid->addWidget(box, row, col + 1);
            }
        }
        ++w;
    }
    webGrid->setColumnStretch(1, 1);
    webGrid->setColumnStretch(3, 1);
    left->addWidget(web);
    left->addStretch();
    outer->addLayout(left, 1);

    auto* photoBox = new QVBoxLayout;
    picture_ = new QLabel(page);
    picture_->setObjectName("PERSONELSAX");
    picture_->setFixedSize(120, 150);
    picture_->setFrameShape(QFrame::StyledPanel);
    picture_->setAlignment(Qt::AlignCenter);
    auto* choose = new QPushButton("انتخاب عکس...", page);
    choose->setObjectName("btnLoadPhoto");
    auto* remove = new QPushButton("حذف عکس", page);
    remove->setObjectName("btnClearPhoto");
    photoBox->addWidget(picture_);
    photoBox->addWidget(choose);
    photoBox->addWidget(remove);
    photoBox->addStretch();
    outer->addLayout(photoBox);
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, "انتخاب عکس", QString(), "تصوير (*.jpg *.jpeg *.png *.bmp *.gif)");
        if (!path.isEmpty())
            loadPhoto(path);
    });
    connect(remove, &QPushButton::clicked, this, &PersonnelWindow::clearPhoto);
    // The photo buttons follow each change of the post action, so they are enabled only in edit
    // mode.
    for (QPushButton* b : {choose, remove})
        connect(
            action("post"), &QAction::changed, b, [this, b] { b->setEnabled(action("post")->isEnabled()); });
}

bool PersonnelWindow::setPortalDefault(const QString& password, const QString& repeat)
{
    try {
        // A mismatch is raised as UserError so it takes the same message path as a refusal from
        // SetPortalDefaultPassword; the success message comes only after storing.
        if (password != repeat)
            throw UserError(kPortalPasswordRepeatMessage);
        SetPortalDefaultPassword(db_, password);
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
        return false;
    }
    showMessage(kPortalPasswordSetMessage);
    // Refreshes the controls so that, in edit mode, the default button becomes usable now that a
    // default is stored.
    updatePasswordState(action("post")->isEnabled());
    return true;
}

void PersonnelWindow::updatePasswordState(bool editing)
{
    // Called before layOut has built the controls, e.g. from the constructor.
    if (!defaultPassword_)
        return;
    QString stored;
    // If reading fails, stored stays empty and the controls behave as if no default were stored.
    try {
        stored = PortalDefaultPassword(db_);
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
    }
    defaultPassword_->setEnabled(editing && !stored.isEmpty());
    defaultPassword_->setToolTip(stored.isEmpty() ? kPortalPasswordUnsetHint : QString());
    passwordState_->setToolTip(defaultPassword_->toolTip());
    // Leaving edit mode discards an applied default that was not saved.
    if (!editing)
        pendingPassword_.clear();
    // A pending default keeps its "will be given" note; otherwise a note shows only when no
    // default is stored.
    if (pendingPassword_.isEmpty())
        passwordState_->setText(stored.isEmpty() ? kPortalPasswordUnsetNote : QString());
}

bool PersonnelWindow::loadPhoto(const QString& path)
{
    // Scaled to at most kPhotoSide before storing; an empty result means the file is no picture,
    // and the current photo is kept.
    const QByteArray photo = forms::ReadPictureFile(path, kPhotoSide, "JPG", kPhotoQuality);
    if (photo.isEmpty()) {
        showMessage("اين فايل تصوير نيست: " + path);
        return false;
    }
    photo_ = photo;
    // Tells save that kPhotoField must be written.
    photoChanged_ = true;
    showPhoto();
    return true;
}

void PersonnelWindow::clearPhoto()
{
    photo_.clear();
    // Clearing counts as a change, so save writes the empty photo.
    photoChanged_ = true;
    showPhoto();
}

void PersonnelWindow::showPhoto()
{
    QPixmap pixmap;
    if (!photo_.isEmpty() && pixmap.loadFromData(photo_))
        picture_->setPixmap(pixmap.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        picture_->setText(photo_.isEmpty() ? "بدون عکس" : "تصوير خوانا نيست");
}

void PersonnelWindow::beforeInsert(services::Record& record)
{
    // A new employee is active until told otherwise.
    record.insert("IsActive", 1);
    // A new record starts without a photo and unchanged, so saving without choosing one leaves
    // kPhotoField out of the record.
    photo_.clear();
    photoChanged_ = false;
    showPhoto();
}

void PersonnelWindow::beforeEdit(services::Record& record)
{
    try {
        // The photo is loaded separately from the record; the cast relies on the constructor
        // having given the base a PersonnelService.
        photo_ = static_cast<PersonnelService&>(service()).photo(record.value("PERSONELSID"));
    } catch (const UserError& e) {
        photo_.clear();
        showMessage(QString::fromStdString(e.fullText()));
    }
    // The photo just loaded is not a change, so saving without touching it does not write it back.
    photoChanged_ = false;
    showPhoto();
}

void PersonnelWindow::save(services::Record& record)
{
    // Photo and password are added only when set, so an edit that touched neither sends no value
    // for them.
    if (photoChanged_)
        record.insert(kPhotoField, photo_);
    if (!pendingPassword_.isEmpty())
        record.insert("Password", pendingPassword_);
    try {
        DataEntryWindow::save(record);
    } catch (const services::FieldRefusal& e) {
        if (QWidget* box = editor(e.column()); box && box->isEnabled())
            box->setFocus(Qt::OtherFocusReason);
        throw;
    }
    photoChanged_ = false;
}

void PersonnelWindow::reloadChoices(const QString& column)
{
    auto* box = qobject_cast<QComboBox*>(editor(column));
    const PersonnelColumn* c = FindPersonnelColumn(column);
    if (!box || !c)
        return;
    // The selection is remembered by item data, which is the choice id as a string, and found
    // again after the reload.
    const QVariant chosen = box->currentData();
    box->clear();
    try {
        for (const services::Choice& choice : services::LoadChoices(db_, c->lookup))
            box->addItem(choice.text, choice.id.toString());
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
    }
    // If the remembered id is gone, or nothing was selected, findData or the invalid case give -1
    // and the box shows no selection.
    box->setCurrentIndex(chosen.isValid() ? box->findData(chosen) : -1);
}

void PersonnelWindow::editList(const QString& column)
{
    // A separate top-level window owned by this one and not modal; nothing is reloaded for the
    // city boxes on this path.
    if (isCity(column)) {
        // Beside this window, not in its way.
        auto* provinces = new ProvincesWindow(db_, this);
        provinces->setWindowFlag(Qt::Window);
        provinces->show();
        return;
    }
    // A column without a list looks up "", and a failed lookup does nothing.
    const ReferenceList* list = FindReferenceList(listOf(column) ? listOf(column) : "");
    if (!list)
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(list->title);
    dialog.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&dialog);
    // QPointer because the editor may delete itself before exec() returns, which the check below
    // must see.
    QPointer<SimpleEditor> simple = new SimpleEditor(db_, *list, &dialog);
    // Passes quietMessages on, so a quiet window also opens a quiet editor.
    simple->setProperty("quietMessages", property("quietMessages"));
    layout->addWidget(simple);
    // The editor closes itself (Esc); the dialog goes with it.
    connect(simple, &QObject::destroyed, &dialog, &QDialog::accept);
    dialog.resize(420, 360);
    // Lets the caller reach the dialog before it runs modally.
    emit listEditorOpened(&dialog);
    dialog.exec();
    // If the editor still exists, its connection to the dialog is cut first so deleting it does
    // not call accept on the dialog, then it is deleted.
    if (simple) {
        simple->disconnect(&dialog);
        delete simple;
    }
    // Reloads the combo either way, so entries added or renamed in the editor appear while the
    // previous choice stays selected when it still exists.
    reloadChoices(column);
}

} // namespace qelvan::masterdata::ui
