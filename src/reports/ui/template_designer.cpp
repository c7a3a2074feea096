/*
 * Edits the first page of a report template in a dialog. Bands are drawn stacked on a graphics
 * scene, each under a caption strip, and each band object becomes an ObjectItem that can be
 * dragged or resized. Every edit goes through change, which pushes a copy of the whole template
 * onto the undo list, applies the edit to report_ and rebuilds the scene from report_; the scene
 * only mirrors report_ and is never edited as the source. The selection is held as indices (band_,
 * object_), restored by rebuild and read by showSelection into the side panel, whose edits come
 * back through applyPanel. filling_ stops these two from feeding each other while widgets are
 * being set.
 */
#include "reports/ui/template_designer.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace qelvan::reports::ui {

namespace {

// The strip is drawn in the scene only; it is not part of the band's stored height.
constexpr double kStrip = 16; // the band's caption above its area

QColor rgb(unsigned c)
{
    // Only the low 24 bits are used as red, green and blue; anything above them is dropped.
    return QColor::fromRgb(c & 0xFFFFFF);
}

// Fixes both the captions and the order of the add-band menu.
const std::pair<BandKind, const char*> kBandNames[] = {
    {BandKind::ReportTitle, "عنوان گزارش"},
    {BandKind::PageHeader, "سر صفحه"},
    {BandKind::ColumnHeader, "سر ستون"},
    {BandKind::Header, "سر داده"},
    {BandKind::GroupHeader, "سر گروه"},
    {BandKind::MasterData, "داده"},
    {BandKind::DetailData, "داده جزئي"},
    {BandKind::GroupFooter, "پاي گروه"},
    {BandKind::Footer, "پاي داده"},
    {BandKind::Child, "فرزند"},
    {BandKind::PageFooter, "پاي صفحه"},
    {BandKind::ReportSummary, "خلاصه گزارش"},
};

QString bandCaption(BandKind kind)
{
    for (const auto& [k, name] : kBandNames)
        if (k == kind)
            return name;
    // A kind missing from the table is captioned with BandElement's text.
    return BandElement(kind);
}

} // namespace

// An object on the page: moved by dragging, resized by its lower corner.
class ObjectItem : public QGraphicsRectItem {
public:
    // origin is the top-left of the band's area in the scene. The item's position is that origin
    // plus the object's offset, and its own rectangle starts at 0,0.
    ObjectItem(TemplateDesigner* designer, int band, int object, const TemplateObject& o, QPointF origin)
        : QGraphicsRectItem(QRectF(QPointF(0, 0), o.rect.size()))
        , designer_(designer)
        , band_(band)
        , object_(object)
        , object(o)
        , origin_(origin)
    {
        // Because the item's rectangle starts at 0,0, pos() minus origin_ later gives the object's
        // offset inside its band.
        setPos(origin + o.rect.topLeft());
        setFlags(ItemIsMovable | ItemIsSelectable);
        setPen(QPen(QColor(160, 160, 160), 0, Qt::DotLine));
    }

    int band() const { return band_; }
    int index() const { return object_; }

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF r = rect();
        // The frame value is a bit set: 1 left, 2 right, 4 top, 8 bottom, so 15 is a full box. A
        // Line object always draws its top edge.
        if (object.fill)
            painter->fillRect(r, rgb(*object.fill));
        painter->setPen(isSelected() ? QPen(QColor(0, 120, 215), 0) : pen());
        painter->drawRect(r);
        painter->setPen(QPen(rgb(object.frameColor), object.frameWidth));
        if (object.frame & 1)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (object.frame & 2)
            painter->drawLine(r.topRight(), r.bottomRight());
        if (object.frame & 4 || object.kind == TemplateObject::Kind::Line)
            painter->drawLine(r.topLeft(), r.topRight());
        if (object.frame & 8)
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        // Extra families fall back for Arabic script when the template's font is not installed.
        QFont font;
        font.setFamilies({object.font.family, "Vazirmatn", "Noto Sans Arabic"});
        // The pixel size is at least 1, so a zero or negative height still draws.
        font.setPixelSize(std::max(1, static_cast<int>(object.font.pixelHeight)));
        // Bit 1 of the style marks bold.
        font.setBold(object.font.style & 1);
        painter->setFont(font);
        painter->setPen(rgb(object.font.color));
        // The shown text falls back in turn: a picture placeholder, then the bound field as
        // [set.field], then the object's name.
        QString text = object.kind == TemplateObject::Kind::Picture ? QString("[تصوير]") : object.text;
        if (text.isEmpty() && !object.dataField.isEmpty())
            text = "[" + object.dataSet + "." + object.dataField + "]";
        if (text.isEmpty())
            text = object.name;
        const Qt::Alignment h = object.hAlign == HAlign::Right ? Qt::AlignRight
            : object.hAlign == HAlign::Center                  ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
        // Expressions read left to right, Persian captions right to left.
        painter->setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        // AlignAbsolute keeps left and right as stored, whatever the layout direction.
        painter->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignAbsolute | h | Qt::AlignVCenter, text);
        if (isSelected())
            painter->fillRect(QRectF(r.bottomRight() - QPointF(6, 6), QSizeF(6, 6)), QColor(0, 120, 215));
    }

    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        const QPointF corner = rect().bottomRight();
        // A press within 8 px of the lower-right corner resizes the item; anywhere else drags it.
        resizing_
            = std::abs(event->pos().x() - corner.x()) < 8 && std::abs(event->pos().y() - corner.y()) < 8;
        QGraphicsRectItem::mousePressEvent(event);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        if (!resizing_) {
            QGraphicsRectItem::mouseMoveEvent(event);
            return;
        }
        prepareGeometryChange();
        // While resizing, the pointer's position in item coordinates becomes the new size, never
        // below 4 by 4.
        setRect(
            QRectF(QPointF(0, 0), QSizeF(std::max(4.0, event->pos().x()), std::max(4.0, event->pos().y()))));
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        QGraphicsRectItem::mouseReleaseEvent(event);
        resizing_ = false;
        // The result covers both a move and a resize. Only a real change is reported, so a plain
        // click makes no undo entry.
        const QRectF moved(pos() - origin_, rect().size());
        if (moved != object.rect)
            designer_->objectMoved(band_, object_, moved);
    }

private:
    TemplateDesigner* designer_;
    int band_;
    int object_;

public:
    // A copy taken when the item was built; it is not updated by edits, because every change
    // rebuilds the items.
    TemplateObject object;

private:
    QPointF origin_;
    bool resizing_ = false;
};

TemplateDesigner::~TemplateDesigner()
{
    // The scene is freed after this object: its items leaving must not call
    // back into a designer that is gone.
    scene_->disconnect(this);
}

TemplateDesigner::TemplateDesigner(
    QString path, ReportTemplate report, std::function<void(const ReportTemplate&)> preview, QWidget* parent)
    : QDialog(parent)
    , path_(std::move(path))
    , report_(std::move(report))
    , preview_(std::move(preview))
{
    setObjectName("TemplateDesigner");
    setWindowTitle("طراحي فرم گزارش: " + report_.name);
    setLayoutDirection(Qt::RightToLeft);
    resize(1200, 800);
    // Every edit works on pages[0], so an empty template gets one blank page.
    if (report_.pages.isEmpty())
        report_.pages.append(TemplatePage{});

    scene_ = new QGraphicsScene(this);
    view_ = new QGraphicsView(scene_, this);
    view_->setLayoutDirection(Qt::LeftToRight);
    view_->setBackgroundBrush(QColor(200, 200, 200));
    view_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(scene_, &QGraphicsScene::selectionChanged, this, &TemplateDesigner::showSelection);

    auto* panel = new QFormLayout;
    text_ = new QPlainTextEdit(this);
    text_->setObjectName("ObjectText");
    text_->setMaximumHeight(90);
    size_ = new QSpinBox(this);
    // Same 4 to 96 range as the panel's pixel size. A stored height outside it is clamped when
    // shown, and applyPanel then writes the clamped value back.
    size_->setRange(4, 96);
    bold_ = new QCheckBox("پررنگ", this);
    align_ = new QComboBox(this);
    // The index is cast straight to HAlign and back, so this order must match HAlign's values.
    align_->addItems({"چپ", "راست", "وسط", "هم تراز"});
    frame_ = new QCheckBox("کادر دور", this);
    colour_ = new QPushButton("رنگ متن…", this);
    fill_ = new QPushButton("رنگ زمينه…", this);
    panel->addRow("متن يا عبارت:", text_);
    panel->addRow("اندازه قلم (پيکسل):", size_);
    panel->addRow("", bold_);
    panel->addRow("تراز:", align_);
    panel->addRow("", frame_);
    panel->addRow("", colour_);
    panel->addRow("", fill_);

    auto* addText = new QPushButton("افزودن متن", this);
    auto* addBand = new QPushButton("افزودن باند…", this);
    auto* remove = new QPushButton("حذف موضوع", this);
    auto* removeBand = new QPushButton("حذف باند…", this);
    undoButton_ = new QPushButton("برگشت", this);
    auto* save = new QPushButton("ذخيره", this);
    auto* show = new QPushButton("پيش نمايش", this);
    auto* close = new QPushButton("بستن", this);
    show->setEnabled(static_cast<bool>(preview_));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {addText, addBand, remove, removeBand, undoButton_, save, show, close})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* side = new QVBoxLayout;
    side->addLayout(panel);
    side->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(view_, 1);

    // Each panel control edits the selected object. During filling, applyPanel returns at once.
    connect(text_, &QPlainTextEdit::textChanged, this, &TemplateDesigner::applyPanel);
    connect(size_, &QSpinBox::valueChanged, this, &TemplateDesigner::applyPanel);
    connect(bold_, &QCheckBox::toggled, this, &TemplateDesigner::applyPanel);
    connect(align_, &QComboBox::currentIndexChanged, this, &TemplateDesigner::applyPanel);
    connect(frame_, &QCheckBox::toggled, this, &TemplateDesigner::applyPanel);
    auto pick = [this](bool background) {
        if (band_ < 0 || object_ < 0)
            return;
        // The current colour is the dialog's starting choice; an object without a fill starts from
        // white.
        const TemplateObject& o = report_.pages[0].bands[band_].objects[object_];
        const QColor c
            = QColorDialog::getColor(rgb(background ? o.fill.value_or(0xFFFFFF) : o.font.color), this);
        if (!c.isValid())
            return;
        // The colour is stored as 24-bit RGB; alpha is dropped.
        const unsigned value = c.rgb() & 0xFFFFFF;
        change([&] {
            TemplateObject& edited = report_.pages[0].bands[band_].objects[object_];
            if (background)
                edited.fill = value;
            else
                edited.font.color = value;
        });
    };
    connect(colour_, &QPushButton::clicked, this, [pick] { pick(false); });
    connect(fill_, &QPushButton::clicked, this, [pick] { pick(true); });
    connect(addText, &QPushButton::clicked, this, &TemplateDesigner::addText);
    connect(addBand, &QPushButton::clicked, this, [this, addBand] {
        QMenu menu(this);
        for (const auto& [kind, name] : kBandNames)
            menu.addAction(name, [this, k = kind] { this->addBand(k); });
        menu.exec(addBand->mapToGlobal(QPoint(0, addBand->height())));
    });
    connect(remove, &QPushButton::clicked, this, &TemplateDesigner::removeSelected);
    connect(removeBand, &QPushButton::clicked, this, [this, removeBand] {
        QMenu menu(this);
        // The menu lists bands by their index in report_, not in the order they are drawn.
        for (int i = 0; i < report_.pages[0].bands.size(); ++i)
            menu.addAction(report_.pages[0].bands[i].name, [this, i] { this->removeBand(i); });
        menu.exec(removeBand->mapToGlobal(QPoint(0, removeBand->height())));
    });
    connect(undoButton_, &QPushButton::clicked, this, &TemplateDesigner::undo);
    connect(save, &QPushButton::clicked, this, &TemplateDesigner::save);
    // The button is disabled when no preview callback was given, so this call only runs when one
    // exists.
    connect(show, &QPushButton::clicked, this, [this] { preview_(report_); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    rebuild();
}

void TemplateDesigner::rebuild()
{
    // Clearing the scene fires selectionChanged; filling_ keeps showSelection from resetting band_
    // and object_ to -1 before rebuild reselects them.
    filling_ = true;
    scene_->clear();
    bandTops_.clear();
    const TemplatePage& page = report_.pages[0];
    const double left = page.leftMargin * kPixelsPerMm;
    QList<int> order;
    for (int i = 0; i < page.bands.size(); ++i)
        order << i;
    // Bands are drawn in order of their stored top, with ties kept in list order. They are stacked
    // one under another, so gaps between tops are not shown.
    std::stable_sort(
        order.begin(), order.end(), [&](int a, int b) { return page.bands[a].top < page.bands[b].top; });
    // bandTops_ is indexed like page.bands, not like the drawing order.
    bandTops_.fill(0, page.bands.size());
    double y = page.topMargin * kPixelsPerMm;
    double height = y;
    for (int i : order)
        height += kStrip + page.bands[i].height;
    scene_->addRect(
        QRectF(0, 0, page.widthPx(), std::max(page.heightPx(), height + 40)), QPen(Qt::NoPen), Qt::white);
    const double width = page.widthPx() - (page.leftMargin + page.rightMargin) * kPixelsPerMm;
    for (int i : order) {
        const TemplateBand& band = page.bands[i];
        scene_->addRect(QRectF(left, y, width, kStrip), QPen(Qt::NoPen), QColor(225, 232, 245));
        auto* caption = scene_->addSimpleText(bandCaption(band.kind) + ": " + band.name
            + (band.dataSet.isEmpty() ? QString() : " (" + band.dataSet + ")"));
        caption->setPos(left + 4, y + 1);
        y += kStrip;
        bandTops_[i] = y;
        scene_->addRect(QRectF(left, y, width, band.height), QPen(QColor(190, 190, 190), 0, Qt::DashLine));
        for (int o = 0; o < band.objects.size(); ++o) {
            auto* item = new ObjectItem(this, i, o, band.objects[o], QPointF(left, y));
            scene_->addItem(item);
            // The item for the stored indices is selected again, so the selection survives each
            // rebuild.
            if (i == band_ && o == object_)
                item->setSelected(true);
        }
        y += band.height;
    }
    // The scene's extent follows the items, so a tall stack of bands scrolls past the page.
    scene_->setSceneRect(scene_->itemsBoundingRect());
    undoButton_->setEnabled(!undo_.isEmpty());
    filling_ = false;
    // The panel is refilled from the restored selection.
    showSelection();
}

void TemplateDesigner::showSelection()
{
    if (filling_)
        return;
    band_ = object_ = -1;
    // With several items selected, the last object item listed wins.
    for (QGraphicsItem* item : scene_->selectedItems())
        if (auto* o = dynamic_cast<ObjectItem*>(item)) {
            band_ = o->band();
            object_ = o->index();
        }
    const bool text = band_ >= 0 && object_ >= 0
        && report_.pages[0].bands[band_].objects[object_].kind == TemplateObject::Kind::Text;
    for (QWidget* w : std::initializer_list<QWidget*>{text_, size_, bold_, align_, frame_, colour_, fill_})
        w->setEnabled(text);
    // Filling the panel fires its change signals; filling_ makes applyPanel ignore them.
    filling_ = true;
    if (text) {
        const TemplateObject& o = report_.pages[0].bands[band_].objects[object_];
        // The text is set only when it differs, so typing, which rebuilds after each key, does not
        // reset the editor under the cursor.
        if (text_->toPlainText() != o.text)
            text_->setPlainText(o.text);
        size_->setValue(static_cast<int>(o.font.pixelHeight));
        bold_->setChecked(o.font.style & 1);
        align_->setCurrentIndex(static_cast<int>(o.hAlign));
        // Only a full box (15) ticks the box; a partial frame shows unticked.
        frame_->setChecked(o.frame == 15);
    } else
        text_->clear();
    filling_ = false;
}

void TemplateDesigner::applyPanel()
{
    if (filling_ || band_ < 0 || object_ < 0)
        return;
    const TemplateObject& o = report_.pages[0].bands[band_].objects[object_];
    TemplateObject edited = o;
    edited.text = text_->toPlainText();
    edited.font.pixelHeight = size_->value();
    // Only the bold bit is changed; the other style bits are kept.
    edited.font.style = (o.font.style & ~1) | (bold_->isChecked() ? 1 : 0);
    edited.hAlign = static_cast<HAlign>(align_->currentIndex());
    // Ticking makes a full box. Unticking clears it only if it was full, so a partial frame such
    // as 5 (left and top) stays as it was.
    edited.frame = frame_->isChecked() ? 15 : (o.frame == 15 ? 0 : o.frame);
    // An unchanged object makes no undo entry and no rebuild, including the echo of the panel
    // being refilled.
    if (edited.text == o.text && edited.font.pixelHeight == o.font.pixelHeight
        && edited.font.style == o.font.style && edited.hAlign == o.hAlign && edited.frame == o.frame)
        return;
    change([&] { report_.pages[0].bands[band_].objects[object_] = edited; });
}

void TemplateDesigner::change(const std::function<void()>& edit)
{
    // The snapshot is the whole template, taken before the edit, so undo restores everything the
    // edit touched.
    undo_.append(report_);
    edit();
    rebuild();
}

void TemplateDesigner::objectMoved(int band, int object, const QRectF& rect)
{
    // After the mouse event that called here has returned.
    QMetaObject::invokeMethod(
        this,
        [this, band, object, rect] {
            band_ = band;
            object_ = object;
            // The call is queued because change rebuilds the scene, and that deletes the very item
            // whose release handler called here.
            change([&] { report_.pages[0].bands[band].objects[object].rect = rect; });
        },
        Qt::QueuedConnection);
}

void TemplateDesigner::select(int band, int object)
{
    band_ = band;
    object_ = object;
    rebuild();
}

void TemplateDesigner::undo()
{
    if (undo_.isEmpty())
        return;
    // Indices from before the undo may no longer exist, so the selection is cleared.
    report_ = undo_.takeLast();
    band_ = object_ = -1;
    rebuild();
}

void TemplateDesigner::addText()
{
    TemplatePage& page = report_.pages[0];
    int band = band_;
    // With no selection, the new text goes into the first data band, otherwise into band 0. With
    // no bands, nothing is added.
    if (band < 0)
        for (int i = 0; i < page.bands.size() && band < 0; ++i)
            if (page.bands[i].kind == BandKind::MasterData)
                band = i;
    if (band < 0 && !page.bands.isEmpty())
        band = 0;
    if (band < 0)
        return;
    change([&] {
        TemplateObject o;
        int n = 1;
        auto taken = [&](const QString& name) {
            for (const TemplateBand& b : page.bands)
                for (const TemplateObject& x : b.objects)
                    if (x.name == name)
                        return true;
            return false;
        };
        // Names are unique across all bands: with Memo1 and Memo2 taken, the new object is Memo3.
        while (taken(QString("Memo%1").arg(n)))
            ++n;
        o.name = QString("Memo%1").arg(n);
        // The height is capped at 20 and floored at 4: a 12-high band gets 12, a 30-high band gets
        // 20.
        o.rect = QRectF(0, 0, 100, std::min(20.0, std::max(4.0, page.bands[band].height)));
        o.text = "متن";
        o.rtl = true;
        o.hAlign = HAlign::Right;
        page.bands[band].objects.append(o);
        // These run inside change before rebuild, so the new object is selected.
        band_ = band;
        object_ = static_cast<int>(page.bands[band].objects.size()) - 1;
    });
}

void TemplateDesigner::addBand(BandKind kind)
{
    change([&] {
        TemplatePage& page = report_.pages[0];
        double bottom = 0;
        for (const TemplateBand& b : page.bands)
            bottom = std::max(bottom, b.top + b.height);
        TemplateBand band;
        band.kind = kind;
        // The new band goes 20 below the lowest band bottom. Since bands are stacked by top, it is
        // drawn last.
        band.top = bottom + 20;
        band.height = 24;
        int n = 1;
        // The name's base is BandElement's text without its first four characters, numbered with
        // the first free number.
        QString base = BandElement(kind).mid(4);
        auto taken = [&](const QString& name) {
            return std::any_of(
                page.bands.begin(), page.bands.end(), [&](const TemplateBand& b) { return b.name == name; });
        };
        while (taken(base + QString::number(n)))
            ++n;
        band.name = base + QString::number(n);
        page.bands.append(band);
        band_ = object_ = -1;
    });
}

void TemplateDesigner::removeSelected()
{
    if (band_ < 0 || object_ < 0)
        return;
    change([&] {
        // Later objects in the band shift down one index; the selection is cleared, so no stale
        // index remains.
        report_.pages[0].bands[band_].objects.removeAt(object_);
        object_ = -1;
    });
}

bool TemplateDesigner::save()
{
    // The folder is created first, so a template path in a new folder can be saved.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteTemplate(report_)) < 0 || !file.commit()) {
        QMessageBox::warning(this, windowTitle(), "فايل فرم ذخيره نشد: " + path_ + "\n" + file.errorString());
        return false;
    }
    return true;
}

void TemplateDesigner::removeBand(int band)
{
    // An index from the menu may be out of range after an earlier edit, so it is checked here.
    if (band < 0 || band >= report_.pages[0].bands.size())
        return;
    change([&] {
        report_.pages[0].bands.removeAt(band);
        band_ = object_ = -1;
    });
}

} // namespace qelvan::reports::ui
