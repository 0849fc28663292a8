#pragma once

class QTranslator;

namespace platform {

// Puts the texts that Qt itself draws (the labels, buttons and menus of its
// dialogs and of the text fields' menus) into the application's language,
// Chinese, from Qt's own catalogue in its translations folder. Returns the
// translator, which the application owns, or nullptr where there is no
// application or the catalogue is not installed: Qt's texts then stay as
// they are, in English.
QTranslator* installQtTranslations();

} // namespace platform
