/*
 * A RadioBinding, made a child of the combo box, keeps the box and its radio buttons in step both
 * ways: turning a button on sets the box index, and an index change rechecks the buttons. An event
 * filter copies the box's enabled state to the buttons. As the box's child, the binding is deleted
 * with it.
 */
#include "forms/radio_choice.h"

#include <QComboBox>
#include <QEvent>
#include <QRadioButton>

namespace qelvan::forms {
namespace {

class RadioBinding : public QObject {
public:
    RadioBinding(QComboBox* box, QList<std::pair<QRadioButton*, int>> buttons)
        : QObject(box)
        , box_(box)
        , buttons_(std::move(buttons))
    {
        box->installEventFilter(this);
        for (const auto& [button, index] : buttons_)
            connect(button, &QRadioButton::toggled, this, [this, index = index](bool on) {
                // Only a button being turned on sets the index, and only when the index differs.
                if (on && box_->currentIndex() != index)
                    box_->setCurrentIndex(index);
            });
        connect(box, &QComboBox::currentIndexChanged, this, &RadioBinding::show);
        show();
        enable();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            enable();
        // Returns false so the box still handles every event itself.
        return false;
    }

private:
    void show()
    {
        for (const auto& [button, index] : buttons_) {
            // Unchecking one of an exclusive group needs the group off for a moment.
            button->setAutoExclusive(false);
            // An index that matches no button leaves every button unchecked.
            button->setChecked(box_->currentIndex() == index);
            button->setAutoExclusive(true);
        }
    }
    void enable()
    {
        for (const auto& [button, index] : buttons_)
            button->setEnabled(box_->isEnabled());
    }

    QComboBox* box_;
    QList<std::pair<QRadioButton*, int>> buttons_;
};

} // namespace

void BindRadios(QComboBox* box, QList<std::pair<QRadioButton*, int>> buttons)
{
    new RadioBinding(box, std::move(buttons));
}

} // namespace qelvan::forms
