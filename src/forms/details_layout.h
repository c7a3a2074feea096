#pragma once

#include <functional>

class QWidget;

namespace qelvan::forms {

class DataEntryWindow;

// Lays a data-entry window's details page out anew: `build` places the
// window's editors (they move onto the new page with the layout it sets) and
// captions of its own; the page the framework made goes. The new page
// scrolls when it is taller than the window.
void RelayDetails(DataEntryWindow& window, const std::function<void(QWidget* page)>& build);

} // namespace qelvan::forms
