#pragma once

#include <QLocale>
#include <QString>

// Qt's own texts (the buttons of every box and dialog, the print and page
// set-up dialogs, the context menus of text fields, picture errors) in the
// desktop's language, from the translations Qt ships (Debian package
// qt6-translations-l10n). The program's own texts are French; where the
// system's language is one Qt does not translate into, or English (Qt's
// untranslated texts), Qt speaks French too, so that no English is mixed in.
// Returns the translation file put in place, empty when none could be found.
QString InstallQtTranslations(const QLocale& system = QLocale::system());

// The language Qt's texts are wanted in for a system language: the first of
// its user-interface languages that is not English, else French.
QLocale QtTextsLocale(const QLocale& system);
