#include "forms/details_layout.h"

#include "forms/data_entry_window.h"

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
    const bool blocked = pages->blockSignals(true);
    const int current = pages->currentIndex();
    pages->removeTab(1);
    pages->insertTab(1, page, caption);
    pages->setCurrentIndex(current);
    pages->blockSignals(blocked);
    delete old;
}

} // namespace qelvan::forms
