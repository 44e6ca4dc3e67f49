#pragma once
// Qt's own texts (standard buttons, file and colour dialogs, the text boxes' context menus) in
// Chinese. Both programs are Chinese whatever the user's locale, so the translation is loaded
// unconditionally rather than chosen by the locale.
class QCoreApplication;

namespace ui {

// Installs Qt's Simplified Chinese translation into the application; false when the translation
// file is not installed (the texts then stay Qt's built-in English).
bool installChineseQtTexts(QCoreApplication &app);

} // namespace ui
