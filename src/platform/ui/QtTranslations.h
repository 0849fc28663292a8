#pragma once

#include <QList>

class QTranslator;

namespace platform {

// Puts the texts that Qt itself draws into the application's language,
// Chinese, from Qt's own catalogues in its translations folder: those of its
// widgets (the labels, buttons and menus of its dialogs, the text fields'
// menus) and of its web engine (a page's menu, the dialogs a page opens).
// Qt's descriptions of errors stay in English, like the log lines and
// messages they go into. Returns the translators installed, which the
// application owns: none where there is no application or no catalogue is
// installed, and Qt's texts then stay as they are, in English.
QList<QTranslator*> installQtTranslations();

} // namespace platform
