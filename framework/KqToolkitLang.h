// The toolkit's own texts (standard file dialogs, their buttons and
// labels, the context menus of text fields) in the language the program
// shows: the toolkit's translation file for that language, where the machine
// has one. English is the toolkit's own language and needs none.
#pragma once

#include <QString>

// Loads the toolkit's translation for the language code ("de", "en", ...)
// and drops the one loaded before; false when there is none for the code
// (the toolkit then shows English).
bool fToolkitLangSetF(const QString& sCode);
