/*
 * Replaces the second tab of a data-entry window with a page that `build` fills, wrapped in a
 * frameless, resizable scroll area, keeping the old page's tab caption, object name and the
 * current tab.
 */
#include "forms/details_layout.h"

#include "forms/data_entry_window.h"

#include <QFrame>
#include <QScrollArea>
#include <QTabWidget>

namespace qelvan::forms {

void RelayDetails(DataEntryWindow& window, const std::function<void(QWidget* page)>& build)
{
    QTabWidget* pages = window.pages();
    QWidget* old = pages->widget(1);
    const QString caption = pages->tabText(1);
    auto* page = new QWidget;
    page->setObjectName(old->objectName());
    build(page);
    // A page laid out by hand may be taller than a small screen: it scrolls.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    // Signals are blocked so the remove and insert don't report passing changes of the current
    // tab; the previous blocking state is then restored.
    const bool blocked = pages->blockSignals(true);
    const int current = pages->currentIndex();
    pages->removeTab(1);
    pages->insertTab(1, scroll, caption);
    pages->setCurrentIndex(current);
    pages->blockSignals(blocked);
    // The old page is deleted last, after `build` has moved the editors onto the new page.
    delete old;
}

} // namespace qelvan::forms
