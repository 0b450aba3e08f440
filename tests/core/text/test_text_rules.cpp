/*
 * Checks the name-cleaning rules in table-driven cases. NormaliseName drops the title Mme, cuts at
 * most one listed first name and reports it, and folds eight accented letters. It also applies
 * case-exact character repairs, removes some punctuation and trims control characters.
 * PatientNamePart builds the upper-case, single-blank form and must be idempotent, and the
 * remaining slots pin down smaller helpers for first names, upper-casing, replacement and
 * trimming.
 */
#include "core/text/text_rules.h"

#include "test_main.h"

#include <QTest>

namespace {
// Built from code points, so these strings do not depend on how the source file is encoded.
const QString e_acute = QString(QChar(0xE9));
const QString e_grave = QString(QChar(0xE8));
const QString i_diaeresis_upper = QString(QChar(0xCF)); // Ï
} // namespace

class TestTextRules : public QObject {
  Q_OBJECT
private slots:
  void normaliseName_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("firstNames");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("found");

    // Matching ignores case here, since input Marie meets entry MARIE; the rest keeps the input's
    // case and the leftover blank is trimmed.
    QTest::newRow("title and first name") << "Mme Dupont Marie" << QStringList{"MARIE"} << "Dupont"
                                          << "MARIE";
    QTest::newRow("first name at character 1 is kept")
        << "ANNE DUPONT" << QStringList{"ANNE"} << "ANNE DUPONT"
        << "";
    QTest::newRow("particle surname") << "LE GALL ANNE" << QStringList{"ANNE"} << "LE GALL"
                                      << "ANNE";
    // A one-letter entry would cut that letter out of every later surname.
    QTest::newRow("single letter entry never cuts a surname")
        << "DUPONT MARIE" << QStringList{"A", "MARIE"} << "DUPONT"
        << "MARIE";
    QTest::newRow("single letter M leaves GRIMAUD whole")
        << "GRIMAUD" << QStringList{"M"} << "GRIMAUD"
        << "";
    QTest::newRow("single letter m leaves KERMARREC whole")
        << "KERMARREC" << QStringList{"m"} << "KERMARREC"
        << "";
    // The full stop is removed as punctuation, but J. still counts as one letter, so it is not cut
    // and nothing is reported.
    QTest::newRow("a letter and a full stop is one letter")
        << "DUPONT J." << QStringList{"J."} << "DUPONT J"
        << "";
    QTest::newRow("two letters do cut") << "DUPONT JO" << QStringList{"JO"} << "DUPONT"
                                        << "JO";
    // Only the first occurrence is looked at: the one at character 1 is passed over and the later
    // ANNE is never tried.
    QTest::newRow("first occurrence early: passed over even when repeated")
        << "ANNE DUPONT ANNE" << QStringList{"ANNE"} << "ANNE DUPONT ANNE"
        << "";
    // The cut needs the entry to start at character 4 or later: in XXANNE it starts at character 3
    // and stays, in XXXANNE at character 4 and goes, leaving XXX.
    QTest::newRow("entry at character 3 passed over") << "XXANNE" << QStringList{"ANNE"} << "XXANNE"
                                                      << "";
    QTest::newRow("entry at character 4 removed") << "XXXANNE" << QStringList{"ANNE"} << "XXX"
                                                  << "ANNE";
    // List order decides: MARIE is cut and ANNE is never tried; the blanks on both sides of MARIE
    // stay, since inner blanks are not collapsed.
    QTest::newRow("walk stops at the first hit")
        << "DUPONT MARIE ANNE" << QStringList{"MARIE", "ANNE"} << "DUPONT  ANNE"
        << "MARIE";
    QTest::newRow("empty entry passed over")
        << "DUPONT MARIE" << QStringList{"", "MARIE"} << "DUPONT"
        << "MARIE";
    QTest::newRow("entry as written in the list is reported")
        << "DUPONT marie" << QStringList{"Marie"} << "DUPONT"
        << "Marie";
    // The input's lower-case é and è do not meet the entry's capital É and È, so nothing is cut;
    // the input's accents then fold, giving Helene.
    QTest::newRow("accented entry is not upper-cased, then folded")
        << QString("H" + e_acute + "l" + e_grave + "ne") << QStringList{"H\u00C9L\u00C8NE"}
        << "Helene"
        << "";
    QTest::newRow("cedilla") << "Fran\u00E7ois" << QStringList{} << "Francois"
                             << "";
    QTest::newRow("the eight folds")
        << "\u00E9\u00E8\u00EA\u00E2\u00F4\u00FB\u00EE\u00E7" << QStringList{} << "eeeaouic"
        << "";
    // Only the eight letters above fold; ë, à, ù and capital É pass through.
    QTest::newRow("other accents stay")
        << "No\u00EBl \u00E0 \u00F9 \u00C9" << QStringList{} << "No\u00EBl \u00E0 \u00F9 \u00C9"
        << "";
    // Only Mme in exactly that case is a title, and it is removed wherever it occurs, even inside
    // a word.
    QTest::newRow("MME keeps its case") << "MME DUPONT" << QStringList{} << "MME DUPONT"
                                        << "";
    QTest::newRow("mme keeps its case") << "mme dupont" << QStringList{} << "mme dupont"
                                        << "";
    QTest::newRow("every Mme goes") << "MmeDUMmePONT" << QStringList{} << "DUPONT"
                                    << "";
    QTest::newRow("digit one") << "DUPONT1" << QStringList{} << "DUPONTI"
                               << "";
    QTest::newRow("II") << "GII" << QStringList{} << "GH"
                        << "";
    // The repairs chain: 11 becomes II by the digit rule, then II becomes H, so the digit rule
    // runs first.
    QTest::newRow("11 chains into H") << "11" << QStringList{} << "H"
                                      << "";
    QTest::newRow("I)") << "BI)ON" << QStringList{} << "BDON"
                        << "";
    // The two-character ÏI rule runs before the lone Ï rule, which would otherwise turn this into
    // TIBAUT.
    QTest::newRow("\u00CFI before \u00CF")
        << QString(i_diaeresis_upper + "IBAUT") << QStringList{} << "HBAUT"
        << "";
    QTest::newRow("\u00CF alone") << QString("PA" + i_diaeresis_upper + "RICK") << QStringList{}
                                  << "PATRICK"
                                  << "";
    QTest::newRow("LTS") << "ELTSE" << QStringList{} << "ELISE"
                         << "";
    QTest::newRow("HTR") << "CHTRAC" << QStringList{} << "CHIRAC"
                         << "";
    // Every repair matches its upper-case form exactly, so these lower-case sequences stay
    // untouched.
    QTest::newRow("repairs are case exact") << "lts htr ii i)" << QStringList{} << "lts htr ii i)"
                                            << "";
    QTest::newRow("punctuation") << "St-Jean, Marie." << QStringList{} << "St-Jean Marie"
                                 << "";
    QTest::newRow("semicolon") << "A;B" << QStringList{} << "AB"
                               << "";
    QTest::newRow("empty") << "" << QStringList{"MARIE"} << ""
                           << "";
    QTest::newRow("blanks only") << "   \t " << QStringList{"MARIE"} << ""
                                 << "";
    // Control characters at the ends are trimmed along with the blanks beside them; inner blanks
    // are kept, as the next row shows.
    QTest::newRow("control characters trimmed")
        << QString("\x01 DUPONT \x1F") << QStringList{} << "DUPONT"
        << "";
    QTest::newRow("inner blanks stay") << " LE  GALL " << QStringList{} << "LE  GALL"
                                       << "";
    // The title goes before the first-name walk: without Mme, MARIE starts at character 1 and
    // stays, whereas in the raw input it would start at character 4 and be cut.
    QTest::newRow("title removed before the first-name walk")
        << "MmeMARIE" << QStringList{"MARIE"} << "MARIE"
        << "";
  }
  void normaliseName() {
    QFETCH(QString, input);
    QFETCH(QStringList, firstNames);
    QFETCH(QString, expected);
    QFETCH(QString, found);
    const NormalisedName n = NormaliseName(input, firstNames);
    QCOMPARE(n.text, expected);
    QCOMPARE(n.firstName, found);
  }

  // Blanks around one letter or a full stop after it do not make it storable; two letters, an
  // accented capital or a hyphenated compound do.
  void storableFirstName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("storable");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("initial") << "M" << false;
    QTest::newRow("lower-case initial") << "m" << false;
    QTest::newRow("initial with a full stop") << "J." << false;
    QTest::newRow("initial with blanks") << " A " << false;
    QTest::newRow("two letters") << "JO" << true;
    QTest::newRow("accented") << "\u00C9VA" << true;
    QTest::newRow("compound") << "ANNE-SOPHIE" << true;
  }
  void storableFirstName() {
    QFETCH(QString, name);
    QFETCH(bool, storable);
    QCOMPARE(IsStorableFirstName(name), storable);
  }

  // The one form a name takes in a folder's name, whatever way it came.
  void patientNamePart_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("firstNames");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("found");
    QTest::newRow("typed in lower case") << "dupont" << QStringList{} << "DUPONT"
                                         << "";
    QTest::newRow("double blank") << "LE  GALL" << QStringList{} << "LE GALL"
                                  << "";
    QTest::newRow("tab and blanks at the ends")
        << "\t van  der berg " << QStringList{} << "VAN DER BERG"
        << "";
    // The é comes out as plain E, and the hyphen stays, unlike in FoldName.
    QTest::newRow("captured with its accents")
        << "Martin-Dupont \u00E9lodie" << QStringList{} << "MARTIN-DUPONT ELODIE"
        << "";
    QTest::newRow("title from the clipboard") << "Mme Lef\u00E8vre" << QStringList{} << "LEFEVRE"
                                              << "";
    QTest::newRow("first name split with a list")
        << "Mme Dupont Marie" << QStringList{"MARIE"} << "DUPONT"
        << "MARIE";
    QTest::newRow("without a list nothing is split")
        << "Dupont Marie" << QStringList{} << "DUPONT MARIE"
        << "";
    QTest::newRow("hyphen stays") << "anne-sophie" << QStringList{} << "ANNE-SOPHIE"
                                  << "";
  }
  void patientNamePart() {
    QFETCH(QString, input);
    QFETCH(QStringList, firstNames);
    QFETCH(QString, expected);
    QFETCH(QString, found);
    // The result is fed back in below without a list, so the one-argument form must leave an
    // already cleaned name unchanged.
    const NormalisedName n = PatientNamePart(input, firstNames);
    QCOMPARE(n.text, expected);
    QCOMPARE(n.firstName, found);
    // Applied again to its own result it changes nothing.
    QCOMPARE(PatientNamePart(n.text).text, expected);
  }

  void upperCaseOnlyAZ() {
    // The '{' character follows 'z' in ASCII and stays, so the range ends at z; the accented
    // lower-case letters stay too.
    QCOMPARE(UpperAZ(QString("No\u00EBl h\u00E9l\u00E8ne az{")),
             QString("NO\u00EBL H\u00E9L\u00E8NE AZ{"));
  }

  void replaceAll_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("exact");
    QTest::addColumn<QString>("noCase");
    QTest::newRow("simple") << "a-b-c"
                            << "-"
                            << "+"
                            << "a+b+c"
                            << "a+b+c";
    // The scan resumes after each replaced match, so aaaa gives bb, and in aaa the last a is left
    // over.
    QTest::newRow("left to right without overlap") << "aaaa"
                                                   << "aa"
                                                   << "b"
                                                   << "bb"
                                                   << "bb";
    QTest::newRow("odd overlap") << "aaa"
                                 << "aa"
                                 << "b"
                                 << "ba"
                                 << "ba";
    // Replacement text is not searched again, so replacing a with aa ends rather than growing.
    QTest::newRow("inserted text not searched again") << "ab"
                                                      << "a"
                                                      << "aa"
                                                      << "aab"
                                                      << "aab";
    // One pass only: replacing ab in aab gives ab, which would match again but stays.
    QTest::newRow("replacement creates a new match") << "aab"
                                                     << "ab"
                                                     << "b"
                                                     << "ab"
                                                     << "ab";
    // An empty search string leaves the text unchanged instead of matching between characters.
    QTest::newRow("empty old leaves the text") << "abc"
                                               << ""
                                               << "x"
                                               << "abc"
                                               << "abc";
    QTest::newRow("empty text") << ""
                                << "a"
                                << "x"
                                << ""
                                << "";
    QTest::newRow("removal") << "Dupont Marie"
                             << "Marie"
                             << ""
                             << "Dupont "
                             << "Dupont ";
    QTest::newRow("case") << "Marie MARIE marie"
                          << "marie"
                          << "X"
                          << "Marie MARIE X"
                          << "X X X";
    // The no-case form also pairs accented capitals with their lower-case letters, and Œ with œ in
    // the next row.
    QTest::newRow("accented letters ignore case") << "H\u00C9L\u00C8NE h\u00E9l\u00E8ne"
                                                  << "h\u00E9l\u00E8ne"
                                                  << "-"
                                                  << "H\u00C9L\u00C8NE -"
                                                  << "- -";
    QTest::newRow("other Windows-1252 letters") << "\u0152uvrard \u0153UVRARD"
                                                << "\u0153uvrard"
                                                << "X"
                                                << "\u0152uvrard \u0153UVRARD"
                                                << "X X";
    QTest::newRow("no match") << "abc"
                              << "z"
                              << "y"
                              << "abc"
                              << "abc";
    QTest::newRow("whole text") << "abc"
                                << "ABC"
                                << ""
                                << "abc"
                                << "";
  }
  void replaceAll() {
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, exact);
    QFETCH(QString, noCase);
    QCOMPARE(ReplaceAll(text, from, to), exact);
    QCOMPARE(ReplaceAllNoCase(text, from, to), noCase);
  }

  void trimControls() {
    // The explicit length 12 counts the literal's eleven characters plus its terminating NUL, so
    // the string starts and ends with a NUL; the plain space and 0x1F before that are trimmed too.
    QCOMPARE(TrimControls(QString::fromLatin1("\0\t\r\n x y \x20\x1F", 12)), QString("x y"));
    // The no-break space U+00A0 is not trimmed, though it looks blank.
    QCOMPARE(TrimControls(QString("\u00A0x\u00A0")), QString("\u00A0x\u00A0"));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestTextRules)
#include "test_text_rules.moc"
