/*
 * Checks FindFrenchDates, FolderNameDate and ExtractIdentities on the text of French letters,
 * forms, tables and lab files. Date rows require exactly one mention or none at all. Patient rows
 * treat the first candidate ExtractIdentities returns as the patient, compare its fields exactly,
 * then check that any named distractor is not a candidate at all. Every identity read goes through
 * read(), which sets the reference day to kToday.
 */
#include "core/reading/french_dates.h"
#include "core/reading/identity_extraction.h"

#include "test_main.h"

#include <QTest>

namespace {

// A fixed reference day is passed both as ReadingOptions.today and to FindFrenchDates. Two-digit
// years and the rule about birth dates in the current year then give the same results on whatever
// day the tests run.
const QDate kToday(2024, 6, 1);

QList<IdentityCandidate> read(const QString& text) {
  ReadingOptions options;
  options.today = kToday;
  return ExtractIdentities(text, options);
}

// True when any candidate has both this surname and this first name, ignoring letter case.
// patient() uses it to prove a distractor was left out.
bool names(const QList<IdentityCandidate>& candidates, const QString& surname,
           const QString& firstName) {
  return std::any_of(candidates.begin(), candidates.end(), [&](const IdentityCandidate& c) {
    return c.surname.compare(surname, Qt::CaseInsensitive) == 0 &&
           c.firstName.compare(firstName, Qt::CaseInsensitive) == 0;
  });
}

} // namespace

class TestIdentityExtraction : public QObject {
  Q_OBJECT
private slots:
  void dates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: no date found
    QTest::newRow("slashes") << "le 01/02/1985" << QDate(1985, 2, 1);
    QTest::newRow("short numbers and year") << "1/2/85" << QDate(1985, 2, 1);
    QTest::newRow("dots, two-digit year") << "DDN 01.02.85" << QDate(1985, 2, 1);
    // For two-digit years, 85 reads as 1985 but 12 reads as 2012, so the century is chosen
    // relative to the reference day.
    QTest::newRow("two-digit year of this century") << "01.02.12" << QDate(2012, 2, 1);
    QTest::newRow("hyphens") << "01-02-1985" << QDate(1985, 2, 1);
    QTest::newRow("blanks from a scan") << "01 / 02 / 1985" << QDate(1985, 2, 1);
    QTest::newRow("first of the month in words") << "né le 1er février 1985" << QDate(1985, 2, 1);
    QTest::newRow("first of the month as a scan reads it")
        << "ler février 1985" << QDate(1985, 2, 1);
    QTest::newRow("month abbreviated") << "1 fév. 1985" << QDate(1985, 2, 1);
    QTest::newRow("month in capitals") << "12 MARS 2024" << QDate(2024, 3, 12);
    QTest::newRow("August without accent") << "15 aout 1990" << QDate(1990, 8, 15);
    QTest::newRow("ISO") << "1985-02-01" << QDate(1985, 2, 1);
    QTest::newRow("impossible day") << "31/02/1985" << QDate();
    // Dotted digit groups inside a longer run, like this phone number, must give no date. The same
    // holds for a decimal quantity, a three-digit year and a word that is not a month.
    QTest::newRow("phone number") << "06.12.03.45.67" << QDate();
    QTest::newRow("decimal number") << "12.5 mg" << QDate();
    QTest::newRow("three-digit year") << "01/02/198" << QDate();
    QTest::newRow("not a month") << "12 mardi 2024" << QDate();
  }
  void dates() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const QList<DateMention> found = FindFrenchDates(text, kToday);
    // An invalid expected date means nothing may be found. The failure message shows the first
    // false find.
    if (!date.isValid()) {
      QVERIFY2(found.isEmpty(), qPrintable(found.value(0).date.toString()));
      return;
    }
    // Otherwise the text must give exactly one mention, so a date found twice also fails.
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().date, date);
  }

  void folderNameDate() {
    QString name;
    // The trailing date is parsed and the name before it is written through the pointer. With no
    // date, the whole text is written back. An impossible date gives an invalid QDate, and the
    // pointer may be left out.
    QCOMPARE(FolderNameDate(QStringLiteral("LE GALL ANNE 01-02-1985"), &name), QDate(1985, 2, 1));
    QCOMPARE(name, QStringLiteral("LE GALL ANNE"));
    QVERIFY(!FolderNameDate(QStringLiteral("DUPONT MARIE"), &name).isValid());
    QCOMPARE(name, QStringLiteral("DUPONT MARIE"));
    QVERIFY(!FolderNameDate(QStringLiteral("DUPONT MARIE 31-02-1985")).isValid());
  }

  // The patient the text names, with her date of birth, comes first; the
  // distractor named beside her is not a candidate at all.
  void patient_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    // Empty when the text gives no separate birth name.
    QTest::addColumn<QString>("birthSurname");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QString>("absentSurname"); // a distractor that must not be a candidate
    QTest::addColumn<QString>("absentFirstName");
    const QDate b1985(1985, 2, 1);

    QTest::newRow("title, surname first, née le")
        << "Je vois ce jour Madame DUPONT Marie, née le 01/02/1985, pour son suivi."
        << "DUPONT"
        << "Marie"
        << "" << b1985 << ""
        << "";
    QTest::newRow("first name first, DDN, two-digit year")
        << "Patiente : Mme Marie Dupont — DDN 01.02.85"
        << "Dupont"
        << "Marie"
        << "" << b1985 << ""
        << "";
    QTest::newRow("capitals, first name first") << "MARIE DUPONT née le 01/02/1985"
                                                << "DUPONT"
                                                << "MARIE"
                                                << "" << b1985 << ""
                                                << "";
    QTest::newRow("particle and compound first name, date in words")
        << "Mme LE GALL Anne-Sophie, née le 1er février 1985"
        << "LE GALL"
        << "Anne-Sophie"
        << "" << b1985 << ""
        << "";
    QTest::newRow("ISO date after a label") << "Patiente: DUPONT Marie DDN: 1985-02-01"
                                            << "DUPONT"
                                            << "Marie"
                                            << "" << b1985 << ""
                                            << "";
    // After née the second surname is the birth name; with épouse it is the first. Either way the
    // usage name goes in surname.
    QTest::newRow("maiden name after née") << "Mme DUPONT née MARTIN Marie, née le 01/02/1985"
                                           << "DUPONT"
                                           << "Marie"
                                           << "MARTIN" << b1985 << ""
                                           << "";
    QTest::newRow("married name after épouse") << "Mme MARTIN épouse DUPONT Marie (DDN 01/02/1985)"
                                               << "DUPONT"
                                               << "Marie"
                                               << "MARTIN" << b1985 << ""
                                               << "";
    QTest::newRow("form with birth and usage names")
        << "Nom de naissance : MARTIN\nNom d'usage : DUPONT\nPrénom : Marie\n"
           "Date de naissance : 01/02/1985"
        << "DUPONT"
        << "Marie"
        << "MARTIN" << b1985 << ""
        << "";
    // Labels in a header row, or on lines of their own with the values below them, must still be
    // matched with their values.
    QTest::newRow("table header row above its values")
        << "Nom\tPrénom\tDate de naissance\nDUPONT\tMarie\t01/02/1985"
        << "DUPONT"
        << "Marie"
        << "" << b1985 << ""
        << "";
    QTest::newRow("table cells on separate lines")
        << "Nom :\nDUPONT\nPrénom :\nMarie\nDate de naissance :\n01/02/1985"
        << "DUPONT"
        << "Marie"
        << "" << b1985 << ""
        << "";
    // From here on, rows also name a second person, a doctor or a relative, sometimes with a birth
    // date of their own. That person must not appear among the candidates at all.
    QTest::newRow("letterhead and signature")
        << "Docteur Jean MARTIN\nGynécologue Obstétricien\n12 rue des Lilas\n\nLyon, le 12 mars "
           "2024\n\nMme DUPONT Marie, née le 01/02/1985\nExamen normal.\n\nDr Jean MARTIN"
        << "DUPONT"
        << "Marie"
        << "" << b1985 << "MARTIN"
        << "Jean";
    QTest::newRow("referring doctor first")
        << "Adressée par le Dr Paul BERNARD, Mme Claire LEROY (DDN 03/04/1990) consulte."
        << "LEROY"
        << "Claire"
        << "" << QDate(1990, 4, 3) << "BERNARD"
        << "Paul";
    QTest::newRow("husband with his own date of birth")
        << "Mme DUPONT Marie, née le 01/02/1985, accompagnée de son conjoint M. DUPONT Pierre, né "
           "le 03/04/1983."
        << "DUPONT"
        << "Marie"
        << "" << b1985 << "DUPONT"
        << "Pierre";
    QTest::newRow("new-born baby and its birth date")
        << "Mme GARNIER Sophie (DDN 14/07/1979) a accouché le 03/05/2024 d'une fille, Léa GARNIER, "
           "née le 03/05/2024, 3250 g."
        << "GARNIER"
        << "Sophie"
        << "" << QDate(1979, 7, 14) << "GARNIER"
        << "Léa";
    QTest::newRow("mother in her daughter's letter")
        << "Je vois Mlle Chloé DUPONT, 15 ans, née le 05/06/2008, accompagnée de sa mère Mme "
           "Sandrine DUPONT."
        << "DUPONT"
        << "Chloé"
        << "" << QDate(2008, 6, 5) << "DUPONT"
        << "Sandrine";
    QTest::newRow("fax header")
        << "12/03/2024 10:15 FAX 0478123456 CABINET DR Paul ROUX P.001/002\n"
           "Mme DUPONT Marie née le 01/02/1985"
        << "DUPONT"
        << "Marie"
        << "" << b1985 << "ROUX"
        << "Paul";
    // A lab file of bare lines with no labels. The row expects the names as the first text lines
    // give them and the birth date taken from its own line among the other numbers.
    QTest::newRow("HPRIM header")
        << "123456\nDUPONT\nMARIE\n12 RUE DES LILAS\n\n69003 LYON\n01/02/1985\n2850269123456\n"
           "LAB42\n12/03/2024\nDR ROUX\n****LAB****\nTEX|Hémoglobine 12,5 g/dl\n****FIN****"
        << "DUPONT"
        << "MARIE"
        << "" << b1985 << ""
        << "";
  }
  void patient() {
    QFETCH(QString, text);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, birthSurname);
    QFETCH(QDate, birth);
    QFETCH(QString, absentSurname);
    QFETCH(QString, absentFirstName);
    const QList<IdentityCandidate> candidates = read(text);
    QVERIFY(!candidates.isEmpty());
    // Only the first candidate is checked, and compared exactly, so names keep the letter case the
    // text gives them; a first name in capitals stays in capitals.
    const IdentityCandidate& best = candidates.first();
    QCOMPARE(best.surname, surname);
    QCOMPARE(best.firstName, firstName);
    QCOMPARE(best.birthSurname, birthSurname);
    QCOMPARE(best.birthDate, birth);
    // An empty absentSurname means the row has no distractor to look for.
    if (!absentSurname.isEmpty())
      QVERIFY2(!names(candidates, absentSurname, absentFirstName), qPrintable(absentFirstName));
  }

  // Dates a letter holds besides the date of birth are never taken for it.
  void otherDatesAreNoBirthDate_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("letter and exam dates")
        << "Lyon, le 12 mars 2024\nÉchographie du 10/03/2024\nMme DUPONT Marie consulte.";
    QTest::newRow("only an age") << "Mme DUPONT Marie, 39 ans, consulte le 12/03/2024.";
    // A née le date in the reference day's year counts as a newborn's, so the patient gets no
    // birth date from it.
    QTest::newRow("birth date of the letter's year is a baby's")
        << "Mme DUPONT Marie : naissance le 02/03/2024, née le 02/03/2024.";
  }
  void otherDatesAreNoBirthDate() {
    QFETCH(QString, text);
    const QList<IdentityCandidate> candidates = read(text);
    QVERIFY(!candidates.isEmpty());
    QCOMPARE(candidates.first().surname, QStringLiteral("DUPONT"));
    QVERIFY(!candidates.first().birthDate.isValid());
  }

  // A scanned table whose columns the OCR gave one after the other: the only
  // labelled date of birth goes to the patient named above it.
  void lonelyBirthDateGoesToThePatient() {
    // The labelled date of birth comes after a doctor's name and after a date with another label.
    // It must still go to the one patient named.
    const QList<IdentityCandidate> candidates =
        read("Lyon, le 25/06/2023\nNom Prénom\nGIRARD Nadège\nMédecin demandeur : Dr Laurent "
             "ROUX\nDDR : 11/01/2023\n\nDate de naissance\n21/7/1999\n");
    QVERIFY(!candidates.isEmpty());
    QCOMPARE(candidates.first().surname, QStringLiteral("GIRARD"));
    QCOMPARE(candidates.first().birthDate, QDate(1999, 7, 21));
  }

  // An age written as a number followed by ans is kept on the candidate as an integer.
  void ageIsKept() {
    const QList<IdentityCandidate> candidates = read("Mme DUPONT Marie, 39 ans, consulte.");
    QVERIFY(!candidates.isEmpty());
    QCOMPARE(candidates.first().age, 39);
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestIdentityExtraction)
#include "test_identity_extraction.moc"
