#pragma once

class QApplication;
class QPlainTextEdit;
class QString;
class QWidget;

namespace qelvan::forms {

inline constexpr const char* kAppTitle = "اتوماسيون حضوروغياب";

// Names, title, right-to-left layout, a Persian font, Qt's own Persian
// translations and its own file dialogs: what every program and window test
// that shows windows sets up first.
void SetUpApplication(QApplication& app);

// Loads Qt's Persian translations of its buttons and dialogs (from Qt's
// folder, else a "translations" folder beside the program); false when none
// is found, and Qt's texts stay English.
bool LoadQtTranslations(QApplication& app);

// A box of addresses and numbers (an IP address): a Latin font, whose
// full stop does not read as the Persian comma the Naskh font's small one
// looks like at the window's size.
void LatinText(QWidget* box);

// A box of several lines of Persian text: written and aligned right to left
// even while empty.
void RightToLeftText(QPlainTextEdit* box);

} // namespace qelvan::forms
