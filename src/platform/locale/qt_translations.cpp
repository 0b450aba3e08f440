/*
 * Picks the language of Qt's own texts and installs the Qt translation file for it from Qt's
 * translations folder, falling back to French when that language has none.
 */
#include "platform/locale/qt_translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
const QLocale kFrench(QLocale::French, QLocale::France);

bool isEnglish(const QLocale& locale) {
  // The C locale counts as English, since it leaves Qt's texts untranslated.
  return locale.language() == QLocale::English || locale.language() == QLocale::C;
}
} // namespace

QLocale QtTextsLocale(const QLocale& system) {
  if (!isEnglish(system))
    return system;
  return kFrench;
}

QString InstallQtTranslations(const QLocale& system) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(QCoreApplication::instance());
  // "qt_xx" gathers the translations of every Qt module the program uses.
  if (!translator->load(QtTextsLocale(system), QStringLiteral("qt"), QStringLiteral("_"), folder) &&
      !translator->load(kFrench, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
    // No file loaded, so the translator is dropped here; when one loads, the application object
    // owns it as its parent.
    delete translator;
    return QString();
  }
  QCoreApplication::installTranslator(translator);
  return translator->filePath();
}
