/*
 * Tests InstallQtTranslations, which loads Qt's own translation file for a locale and returns the
 * loaded file's path, empty when none was found. Each row gives the desktop locale, the expected
 * file and Qt's Cancel text after loading; the English and C rows fall back to the French file.
 * cleanup removes the translators after each row, so the next row starts from English.
 */
#include "platform/locale/qt_translations.h"

#include "test_main.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QTranslator>

#include <QTest>

// Qt's own buttons and dialogs speak the desktop's language, and French
// wherever that would be English: "Annuler", never "Cancel", beside the
// program's French.
class TestQtTranslations : public QObject {
  Q_OBJECT

  static QString cancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

private slots:
  void cleanup() {
    // Each case starts from Qt's untranslated texts.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  }

  void followsTheSystemLanguage_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cancelText");
    QTest::newRow("French desktop") << "fr_FR"
                                    << "qt_fr.qm"
                                    << "Annuler";
    QTest::newRow("Belgian French desktop") << "fr_BE"
                                            << "qt_fr.qm"
                                            << "Annuler";
    QTest::newRow("German desktop") << "de_DE"
                                    << "qt_de.qm"
                                    << "Abbrechen";
    QTest::newRow("English desktop") << "en_US"
                                     << "qt_fr.qm"
                                     << "Annuler";
    QTest::newRow("no language set") << "C"
                                     << "qt_fr.qm"
                                     << "Annuler";
  }
  void followsTheSystemLanguage() {
    QFETCH(QString, system);
    QFETCH(QString, file);
    QFETCH(QString, cancelText);
    // Checking the starting text first means a translator left over from an earlier row fails here
    // instead of passing by accident.
    QCOMPARE(cancel(), QStringLiteral("Cancel"));
    const QString loaded = InstallQtTranslations(QLocale(system));
    // An empty path means no Qt translation file was found on the system.
    QVERIFY2(!loaded.isEmpty(), "qt6-translations-l10n is missing (scripts/install-deps.sh)");
    QCOMPARE(QFileInfo(loaded).fileName(), file);
    QCOMPARE(cancel(), cancelText);
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestQtTranslations)
#include "test_qt_translations.moc"
