/*
 * Builds three master-data windows. OrganisationWindow edits the single organisation profile row
 * by hand: the constructor lays out line edits named after their columns, an address box and a
 * logo preview, then reads the current row from the profile service and fills them in. loadLogo
 * and clearLogo change only the logo bytes held in memory; post copies the boxes and the logo into
 * a copy of the loaded record, stores it, and keeps that copy only if the store succeeds. Errors
 * go through showMessage. ProvincesWindow and GroupsWindow configure the generic master-detail and
 * in-place grid editors.
 */
#include "masterdata/ui/organisation_windows.h"

#include "core/user_error.h"
#include "forms/application_style.h"
#include "forms/picture_file.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qelvan::masterdata::ui {

namespace {

using forms::FieldDef;
using forms::FieldKind;

constexpr int kLogoSide = 512; // larger pictures are scaled down before storing

struct ProfileLine {
    const char* column;
    const char* caption;
    int maxLength;
};

// Each entry becomes a QLineEdit whose object name is the column, which is how field() finds it
// again in the constructor and in post; the third value caps the typed length.
constexpr ProfileLine kLines[] = {
    {"MOSHAKHASATSAZMANNAME", "نام :", 250},
    {"MOSHAKHASATSAZMANCODE", "شماره اقتصادي :", 100},
    {"MOSHAKHASATSAZMANTEL", "تلفن :", 250},
};

} // namespace

OrganisationWindow::OrganisationWindow(db::Database& db, QWidget* parent)
    : QWidget(parent)
    , service_(db)
{
    setObjectName("TOrgPropertyFrm");
    setWindowTitle("مشخصات سازمان");
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const ProfileLine& l : kLines) {
        auto* line = new QLineEdit(this);
        line->setObjectName(l.column);
        line->setMaxLength(l.maxLength);
        form->addRow(l.caption, line);
    }
    // The address is a multi-line box kept in a member, because field() only finds QLineEdit
    // children.
    address_ = new QPlainTextEdit(this);
    address_->setObjectName("MOSHAKHASATSAZMANADDRESS");
    address_->setMaximumHeight(70);
    forms::RightToLeftText(address_);
    form->addRow("آدرس :", address_);
    picture_ = new QLabel(this);
    picture_->setObjectName("Logo");
    picture_->setFixedSize(160, 120);
    picture_->setFrameShape(QFrame::StyledPanel);
    picture_->setAlignment(Qt::AlignCenter);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(picture_);
    auto* pictureButtons = new QVBoxLayout;
    auto* choose = new QPushButton("انتخاب تصوير...", this);
    auto* remove = new QPushButton("حذف آرم", this);
    pictureButtons->addWidget(choose);
    pictureButtons->addWidget(remove);
    pictureButtons->addStretch();
    pictureRow->addLayout(pictureButtons);
    pictureRow->addStretch();
    form->addRow("آرم :", pictureRow);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton("ثبت", this);
    save->setObjectName("btnSave");
    auto* cancel = new QPushButton("انصراف", this);
    cancel->setObjectName("btnCancel");
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->addStretch();

    // Cancelling the file dialog gives an empty path, so the logo is left as it was.
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, "انتخاب آرم", QString(), "تصوير (*.png *.jpg *.jpeg *.bmp *.gif)");
        if (!path.isEmpty())
            loadLogo(path);
    });
    connect(remove, &QPushButton::clicked, this, &OrganisationWindow::clearLogo);
    // The window closes only when post succeeded; on failure the message is shown and the edits
    // stay in place.
    connect(save, &QPushButton::clicked, this, [this] {
        if (post())
            close();
    });
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    // If reading fails, record_ stays empty, so every box below starts blank and post later starts
    // from an empty record.
    try {
        record_ = service_.current();
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
    }
    for (const ProfileLine& l : kLines)
        field(l.column)->setText(record_.value(l.column).toString());
    address_->setPlainText(record_.value("MOSHAKHASATSAZMANADDRESS").toString());
    // The stored bytes are taken as they are; showLogo decides whether they decode.
    logo_ = record_.value("Logo").toByteArray();
    showLogo();
}

QLineEdit* OrganisationWindow::field(const QString& column) const
{
    return findChild<QLineEdit*>(column);
}

bool OrganisationWindow::loadLogo(const QString& path)
{
    // An empty result is read as "not a picture"; in that case logo_ and the preview keep their
    // previous value.
    const QByteArray logo = forms::ReadPictureFile(path, kLogoSide, "PNG");
    if (logo.isEmpty()) {
        showMessage("اين فايل تصوير نيست: " + path);
        return false;
    }
    logo_ = logo;
    showLogo();
    return true;
}

void OrganisationWindow::clearLogo()
{
    logo_.clear();
    showLogo();
}

void OrganisationWindow::showLogo()
{
    QPixmap pixmap;
    // Empty bytes show the no-logo caption, and bytes QPixmap cannot decode show the unreadable
    // caption rather than a blank frame. Decoded pictures are scaled into the fixed 160×120 label
    // keeping aspect, e.g. a 512×256 logo shows at 160×80.
    if (!logo_.isEmpty() && pixmap.loadFromData(logo_))
        picture_->setPixmap(pixmap.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        picture_->setText(logo_.isEmpty() ? "بدون آرم" : "تصوير خوانا نيست");
}

bool OrganisationWindow::post()
{
    // Works on a copy so a failed store leaves record_ as last loaded or stored; any columns of
    // the loaded row not edited here ride along unchanged.
    services::Record r = record_;
    for (const ProfileLine& l : kLines)
        r.insert(l.column, field(l.column)->text());
    r.insert("MOSHAKHASATSAZMANADDRESS", address_->toPlainText());
    r.insert("Logo", logo_);
    try {
        service_.store(r);
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
        return false;
    }
    record_ = r;
    return true;
}

void OrganisationWindow::showMessage(const QString& text)
{
    // lastMessage and messageShown report every message, so callers can still see it when
    // quietMessages suppresses the box.
    lastMessage = text;
    emit messageShown(text);
    if (!quietMessages)
        QMessageBox::warning(this, windowTitle(), text);
}

namespace {

forms::FormDef provinceForm()
{
    forms::FormDef f;
    f.title = "تعريف شهرها";
    f.listCaption = "استانها";
    // The province is the one required field; its cities are edited as rows on the detail page.
    f.fields << FieldDef{"IOOSTANNAME", "استان", FieldKind::Text, true, 250};
    return f;
}

} // namespace

// Detail rows carry a hidden city id and the visible city name.
ProvincesWindow::ProvincesWindow(db::Database& db, QWidget* parent)
    : MasterDetailWindow(std::make_unique<ProvinceService>(db), provinceForm(),
        {FieldDef{"IOSHAHRID", "", FieldKind::Hidden}, FieldDef{"IOSHAHRNAME", "شهرها", FieldKind::Text}},
        parent)
{
    setObjectName("TIOOstanOShahrFrm");
    // Page 1 is taken to be the detail page; its layout() is dereferenced, so that page must
    // already have a layout when the hint is appended.
    pages()->setTabText(1, "شهرها");
    QWidget* details = pages()->widget(1);
    auto* notes = new QLabel(
        "اطلاعات شهرهاي مربوط به استان را در قسمت زير وارد نمائيد\nجهت حذف يک شهر آنرا انتخاب نموده و سپس "
        "Ctrl+Delete را بزنيد",
        details);
    notes->setObjectName("lblNotes");
    details->layout()->addWidget(notes);
}

namespace {

forms::FormDef groupForm()
{
    forms::FormDef f;
    f.title = "گروه ها";
    // The default shift is a required lookup into IOSHIFTMASTER, keyed by SHIFT_NO and showing
    // DESCRIPT.
    f.fields << FieldDef{"GROUPSCODE", "کد", FieldKind::Text, true, 100}
             << FieldDef{"GROUPSNAME", "نام گروه", FieldKind::Text, true, 250}
             << FieldDef{"SHIFT_NO", "شيفت پيش فرض", FieldKind::Lookup, true, 0,
                    {"IOSHIFTMASTER", "SHIFT_NO", "DESCRIPT", {}}};
    return f;
}

} // namespace

GroupsWindow::GroupsWindow(db::Database& db, QWidget* parent)
    : GridEditWindow(std::make_unique<GroupService>(db), groupForm(), parent)
{
    setObjectName("TGroupFrm");
}

} // namespace qelvan::masterdata::ui
