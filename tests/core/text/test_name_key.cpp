/*
 * Checks the name-matching functions through table-driven cases. FoldName gives upper-case
 * unaccented words separated by single blanks. NameKey gives equal keys for spellings of one name
 * and different keys otherwise. ParticleVariantKeys gives the keys a name takes with particles
 * dropped or added, and the last slot looks these up with NameKey of the other name.
 */
#include "core/text/name_key.h"

#include "test_main.h"

#include <QTest>

class TestNameKey : public QObject {
  Q_OBJECT
private slots:
  void foldName_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("folded");
    QTest::newRow("already folded") << "DUPONT MARIE"
                                    << "DUPONT MARIE";
    QTest::newRow("case") << "Dupont marie"
                          << "DUPONT MARIE";
    QTest::newRow("accents") << QString::fromUtf8("Hélène Lefèvre") << "HELENE LEFEVRE";
    QTest::newRow("capital accents") << QString::fromUtf8("ÉLODIE") << "ELODIE";
    // A ligature becomes two letters, so the folded text can be longer than its input.
    QTest::newRow("ligature") << QString::fromUtf8("Œuvrard") << "OEUVRARD";
    QTest::newRow("cedilla and diaeresis") << QString::fromUtf8("François Loïc") << "FRANCOIS LOIC";
    // Hyphens and both kinds of apostrophe turn into blanks, which the following rows show
    // collapsing and being trimmed.
    QTest::newRow("hyphen is a blank") << "MARTIN-DUPONT"
                                       << "MARTIN DUPONT";
    QTest::newRow("apostrophe is a blank") << "N'DIAYE"
                                           << "N DIAYE";
    QTest::newRow("typographic apostrophe") << QString::fromUtf8("N’DIAYE") << "N DIAYE";
    QTest::newRow("runs of blanks") << "LE  GALL   ANNE"
                                    << "LE GALL ANNE";
    QTest::newRow("blanks and hyphen together") << "ANNE - SOPHIE"
                                                << "ANNE SOPHIE";
    QTest::newRow("ends trimmed") << "  DUPONT\t"
                                  << "DUPONT";
    QTest::newRow("tab and newline") << "DUPONT\r\nMARIE"
                                     << "DUPONT MARIE";
    // Digits stay; the hyphens inside the date become blanks like any other.
    QTest::newRow("digits kept") << "DUPONT 01-02-1985"
                                 << "DUPONT 01 02 1985";
    QTest::newRow("empty") << ""
                           << "";
    // Only separators fold to nothing at all, not to a single blank.
    QTest::newRow("only separators") << " - ' "
                                     << "";
  }
  void foldName() {
    QFETCH(QString, input);
    QFETCH(QString, folded);
    QCOMPARE(FoldName(input), folded);
  }

  // Spellings of one name meet; different names never do.
  void nameKey_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    // LEGALL without a blank meets LE GALL, so the key does not depend on where the blanks fall.
    QTest::newRow("particle spacing") << "LE GALL"
                                      << "LEGALL" << true;
    QTest::newRow("particle hyphen") << "Le-Gall"
                                     << "LE  GALL" << true;
    QTest::newRow("compound surname") << "martin dupont"
                                      << "MARTIN-DUPONT" << true;
    QTest::newRow("accented folder name") << QString::fromUtf8("MARTIN-DUPONT Élodie 05-11-1990")
                                          << "MARTIN DUPONT ELODIE 05-11-1990" << true;
    QTest::newRow("van der") << "VAN DER BERG"
                             << "Vanderberg" << true;
    // One changed or missing letter keeps two names apart, and so does one changed digit of a
    // date.
    QTest::newRow("other letters") << "DURAND"
                                   << "DURANT" << false;
    QTest::newRow("other date") << "PETIT ZOE 02-03-2001"
                                << "PETIT ZOE 02-03-2002" << false;
    QTest::newRow("letter missing") << "GRIMAUD"
                                    << "GRIAUD" << false;
  }
  void nameKey() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    // Only equality of keys is checked, so the key's own text is free to change.
    QCOMPARE(NameKey(a) == NameKey(b), same);
  }

  // Names that differ only by a particle meet through the variants, both ways;
  // other names do not.
  void particleVariants_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("variant");
    QTest::newRow("particle dropped") << "LE GALL ANNE 14-07-1979"
                                      << "GALL ANNE 14-07-1979" << true;
    QTest::newRow("particle added") << "GALL ANNE 14-07-1979"
                                    << "LE GALL ANNE 14-07-1979" << true;
    QTest::newRow("other particle") << "DE LA TOUR ZOE"
                                    << "LA TOUR ZOE" << true;
    // The other name is folded before comparison, so its lower case and blanks still meet the
    // variant of the shorter name.
    QTest::newRow("two-word particle added") << "TOUR ZOE"
                                             << "de la Tour Zoe" << true;
    QTest::newRow("van der") << "BERG EVA"
                             << "VAN DER BERG EVA" << true;
    // The apostrophe folds to a blank, so the D before it is dropped like any other particle.
    QTest::newRow("apostrophe particle") << "D'ARC JEANNE"
                                         << "ARC JEANNE" << true;
    QTest::newRow("other date") << "LE GALL ANNE 14-07-1979"
                                << "GALL ANNE 14-07-1980" << false;
    QTest::newRow("other first name") << "LE GALL ANNE"
                                      << "GALL ANNA" << false;
    // The name's own key is never among its variants, even when the other spelling differs in case
    // and hyphen.
    QTest::newRow("the same spelling is not a variant") << "LE GALL ANNE"
                                                        << "Le-Gall Anne" << false;
    // Two bare particles do not meet: stripping a particle is not allowed to leave an empty name.
    QTest::newRow("a particle is never the whole name") << "LE"
                                                        << "DE" << false;
  }
  void particleVariants() {
    QFETCH(QString, name);
    QFETCH(QString, other);
    QFETCH(bool, variant);
    QCOMPARE(ParticleVariantKeys(name).contains(NameKey(other)), variant);
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestNameKey)
#include "test_name_key.moc"
