/*
 * Checks three identity rules on patient folder names. IdentityFromFolderName splits a folder name
 * into surname, first name and birth date, using whatever the user typed as a hint.
 * CompareTypedIdentity flags which typed fields contradict the folder. IndexIdentityOfFolder
 * chooses what the index records. Each check pairs a `_data` method that declares typed columns
 * and adds named rows with a method of the same name, which fetches those columns by name and type
 * and compares them with the function's result.
 */
#include "core/patients/patient_identity.h"

#include "test_main.h"

#include <QTest>

// Who a folder belongs to, read from its name; and when the identity typed
// contradicts it.
class TestPatientIdentity : public QObject {
  Q_OBJECT
private slots:
  void fromFolderName_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("typedSurname");
    QTest::addColumn<QString>("typedFirstName");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QDate>("born");
    // With nothing typed, the last word is read as DD-MM-YYYY with the day first, so 01-02-1985 is
    // 1 February 1985; the first word is the surname and the rest is the first name.
    QTest::newRow("nothing typed") << "DUPONT MARIE 01-02-1985"
                                   << ""
                                   << ""
                                   << "DUPONT"
                                   << "MARIE" << QDate(1985, 2, 1);
    // With no hint, "LE" must still join "GALL" in the surname, and the hyphenated first name
    // stays one word.
    QTest::newRow("particle, compound first name, nothing typed")
        << "LE GALL ANNE-SOPHIE 14-07-1979"
        << ""
        << ""
        << "LE GALL"
        << "ANNE-SOPHIE" << QDate(1979, 7, 14);
    // A typed surname that is only the start of the folder's surname does not change the split:
    // the result equals the nothing-typed row.
    QTest::newRow("beginning typed only") << "DUPONT MARIE 01-02-1985"
                                          << "DUP"
                                          << ""
                                          << "DUPONT"
                                          << "MARIE" << QDate(1985, 2, 1);
    // The lowercase typed surname matches the first word regardless of case, so both remaining
    // words become the first name.
    QTest::newRow("two-word first name told by the surname typed")
        << "DUPONT MARIE CLAIRE 01-02-1985"
        << "dupont"
        << ""
        << "DUPONT"
        << "MARIE CLAIRE" << QDate(1985, 2, 1);
    // "legall" matches "LE GALL" once spaces and case are ignored; the result keeps the folder's
    // spaced uppercase spelling, and a name with no date word gives a null QDate.
    QTest::newRow("surname typed another way, folder's spelling kept") << "LE GALL ANNE"
                                                                       << "legall"
                                                                       << "anne"
                                                                       << "LE GALL"
                                                                       << "ANNE" << QDate();
    // "Eva-Lotte" matches the last two words regardless of case and hyphen, so the three words
    // before them form the surname.
    QTest::newRow("two-word first name told by the first name typed") << "VAN DER BERG EVA LOTTE"
                                                                      << ""
                                                                      << "Eva-Lotte"
                                                                      << "VAN DER BERG"
                                                                      << "EVA LOTTE" << QDate();
    // A single word becomes the surname, with an empty first name and a null date.
    QTest::newRow("surname only") << "DUPONT"
                                  << ""
                                  << ""
                                  << "DUPONT"
                                  << "" << QDate();
    // 31-02-1985 is not a real date, so it is not taken as the birth date; it stays as the last
    // word and becomes the first name, and the two words before it become the surname.
    QTest::newRow("impossible date is part of the name") << "DUPONT MARIE 31-02-1985"
                                                         << ""
                                                         << ""
                                                         << "DUPONT MARIE"
                                                         << "31-02-1985" << QDate();
  }
  void fromFolderName() {
    QFETCH(QString, folder);
    QFETCH(QString, typedSurname);
    QFETCH(QString, typedFirstName);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QDate, born);
    // Expected null dates compare equal to the null QDate this returns when no date is found.
    const PatientIdentity p = IdentityFromFolderName(folder, typedSurname, typedFirstName);
    QCOMPARE(p.surname, surname);
    QCOMPARE(p.firstName, firstName);
    QCOMPARE(p.birthDate, born);
  }

  // Typed dates use the DD/MM/YYYY field mask, while folder dates use dashes; a true flag means
  // that field contradicts the folder.
  void typedAgainstFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("surnameDiffers");
    QTest::addColumn<bool>("firstNameDiffers");
    QTest::addColumn<bool>("dateDiffers");
    // The date field's untyped mask: slashes in place, digits replaced by spaces.
    const QString blank = "  /  /    ";
    QTest::newRow("nothing typed") << "PETIT ZOE 02-03-2001"
                                   << ""
                                   << "" << blank << false << false << false;
    // Prefixes of the folder's surname and first name are treated as a search in progress, not a
    // contradiction.
    QTest::newRow("search beginning") << "PETIT ZOE 02-03-2001"
                                      << "PET"
                                      << "Z" << blank << false << false << false;
    // Doubled spaces, a space instead of a hyphen, letter case and slashes instead of dashes all
    // count as the same identity.
    QTest::newRow("same identity written another way") << "LE GALL ANNE-SOPHIE 14-07-1979"
                                                       << "le  gall"
                                                       << "anne sophie"
                                                       << "14/07/1979" << false << false << false;
    // Only the year differs, so only the date flag is set.
    QTest::newRow("another year") << "PETIT ZOE 02-03-2001"
                                  << "PETIT"
                                  << "ZOE"
                                  << "02/03/2002" << false << false << true;
    // An incomplete date is ignored rather than compared.
    QTest::newRow("partly typed date does not count") << "PETIT ZOE 02-03-2001"
                                                      << "PETIT"
                                                      << "ZOE"
                                                      << "02/03/20  " << false << false << false;
    // With no date in the folder name there is nothing to contradict, so any typed date passes.
    QTest::newRow("folder without a date") << "PETIT ZOE"
                                           << "PETIT"
                                           << "ZOE"
                                           << "02/03/2002" << false << false << false;
    QTest::newRow("another surname") << "PETIT ZOE 02-03-2001"
                                     << "MARTIN"
                                     << "ZOE" << blank << true << false << false;
    QTest::newRow("another first name") << "PETIT ZOE 02-03-2001"
                                        << "PETIT"
                                        << "LEA" << blank << false << true << false;
  }
  void typedAgainstFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, date);
    QFETCH(bool, surnameDiffers);
    QFETCH(bool, firstNameDiffers);
    QFETCH(bool, dateDiffers);
    // The brace list gives the typed fields in surname, first name, date order.
    const IdentityMismatch m = CompareTypedIdentity(folder, {surname, firstName, date});
    QCOMPARE(m.surname, surnameDiffers);
    QCOMPARE(m.firstName, firstNameDiffers);
    QCOMPARE(m.birthDate, dateDiffers);
    // any() must be true exactly when at least one of the three flags is set.
    QCOMPARE(m.any(), surnameDiffers || firstNameDiffers || dateDiffers);
  }

  // The index records the folder's patient whatever the fields hold.
  void indexIdentity_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("recorded");
    const QString blank = "  /  /    ";
    QTest::newRow("fields empty") << "DUPONT MARIE 01-02-1985"
                                  << ""
                                  << "" << blank << QStringList{"DUPONT", "MARIE", "01/02/1985"};
    QTest::newRow("another date typed")
        << "PETIT ZOE 02-03-2001"
        << "PETIT"
        << "ZOE"
        << "02/03/2002" << QStringList{"PETIT", "ZOE", "02/03/2001"};
    QTest::newRow("search beginning typed")
        << "DUPONT MARIE 01-02-1985"
        << "DUP"
        << "" << blank << QStringList{"DUPONT", "MARIE", "01/02/1985"};
    // When the folder has no date and the typed name matches it, the index takes the typed date.
    QTest::newRow("folder without date, same name typed: the typed date")
        << "DUPONT MARIE"
        << "Dupont"
        << "Marie"
        << "01/02/1985" << QStringList{"DUPONT", "MARIE", "01/02/1985"};
    // A typed name that is only a prefix does not identify the patient, so the typed date is not
    // borrowed and the recorded date stays empty.
    QTest::newRow("folder without date, other name typed: no date")
        << "DUPONT MARIE"
        << "DUP"
        << ""
        << "01/02/1985" << QStringList{"DUPONT", "MARIE", ""};
  }
  void indexIdentity() {
    QFETCH(QString, folder);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, date);
    QFETCH(QStringList, recorded);
    const IdentityFields f = IndexIdentityOfFolder(folder, {surname, firstName, date});
    // The extra parentheses keep the commas inside the brace list from splitting the QCOMPARE
    // macro's arguments.
    QCOMPARE((QStringList{f.surname, f.firstName, f.dateText}), recorded);
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestPatientIdentity)
#include "test_patient_identity.moc"
