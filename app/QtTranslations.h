#pragma once

#include <memory>

class QTranslator;

namespace app {

// Installs Qt's own Chinese texts (standard buttons, file and print dialogs) into the running
// application, whatever the desktop's language: the console speaks Chinese throughout. Returns
// the installed translator (removed again when it is destroyed), or null when the translations
// are not installed, and the standard texts stay as Qt ships them.
std::unique_ptr<QTranslator> installQtTranslations();

// Makes Chinese (China) the application's locale, so that Qt's own dialogs and the calendar
// pop-ups show dates and month names as clerks read them. Call before any window is made.
void useChineseLocale();

} // namespace app
