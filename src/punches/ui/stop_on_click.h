#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>

namespace qelvan::punches::ui {

// Makes a progress bar the stop button of its job: a click on it stops.
class StopOnClick : public QObject {
public:
    StopOnClick(QWidget* bar, std::function<void()> stop)
        : QObject(bar)
        , stop_(std::move(stop))
    {
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            stop_();
        return false;
    }

private:
    std::function<void()> stop_;
};

} // namespace qelvan::punches::ui
