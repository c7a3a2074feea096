#pragma once

class QApplication;

namespace qelvan::forms {

inline constexpr const char* kAppTitle = "اتوماسيون حضوروغياب";

// Names, title, right-to-left layout and a Persian font: what every program
// and window test that shows windows sets up first.
void SetUpApplication(QApplication& app);

} // namespace qelvan::forms
