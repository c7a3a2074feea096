#pragma once

#include "reports/report_template.h"

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGraphicsScene;
class QGraphicsView;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace qelvan::reports::ui {

class ObjectItem;

// Edits a template: its bands and objects drawn where they print, objects
// moved and resized with the mouse, an object's text, font, alignment,
// frame and colour in the side panel, text objects and bands added and
// removed, every change undoable, saved in place.
class TemplateDesigner : public QDialog {
    Q_OBJECT

public:
    // `preview` shows the template being edited with the page's selection.
    TemplateDesigner(QString path, ReportTemplate report,
        std::function<void(const ReportTemplate&)> preview = {}, QWidget* parent = nullptr);
    ~TemplateDesigner() override;

    const ReportTemplate& report() const { return report_; }
    // Selects an object by band and index (screenshots, tests).
    void select(int band, int object);
    bool save();
    void undo();
    void addText();
    void addBand(BandKind kind);
    void removeSelected();
    void removeBand(int band);

    // Called by the scene's items when the mouse let go of them.
    void objectMoved(int band, int object, const QRectF& rect);

private:
    void change(const std::function<void()>& edit);
    void rebuild();
    void showSelection();
    void applyPanel();

    QString path_;
    ReportTemplate report_;
    QList<ReportTemplate> undo_;
    std::function<void(const ReportTemplate&)> preview_;
    QList<double> bandTops_; // scene y of each band of the first page
    int band_ = -1;
    int object_ = -1;
    bool filling_ = false;
    QGraphicsScene* scene_ = nullptr;
    QGraphicsView* view_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QSpinBox* size_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QComboBox* align_ = nullptr;
    QCheckBox* frame_ = nullptr;
    QPushButton* colour_ = nullptr;
    QPushButton* fill_ = nullptr;
    QPushButton* undoButton_ = nullptr;
};

} // namespace qelvan::reports::ui
