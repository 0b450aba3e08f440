/*
 * Checks IdentityOfProposal, which turns a ProposedFolder into the surname, first name and date
 * text of the identity fields. For an existing folder, the names follow the folder name's own
 * spelling, whatever the letter wrote. For a new folder, they are the letter's names in capitals
 * without accents. The date text is dd/MM/yyyy; a folder named without a date takes the letter's
 * date, and no date gives an empty text.
 */
#include "core/reading/proposed_identity.h"

#include "test_main.h"
#include <QTest>

class TestProposedIdentity : public QObject {
  Q_OBJECT
private slots:
  void fieldsOfAProposal_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QString>("wantSurname");
    QTest::addColumn<QString>("wantFirstName");
    QTest::addColumn<QString>("wantDate");
    // An existing folder gives its own spelling, particles and hyphens kept.
    QTest::newRow("existing, particle") << true << "LE GALL ANNE-SOPHIE 01-02-1985"
                                        << "Le Gall"
                                        << "Anne-Sophie" << QDate(1985, 2, 1) << "LE GALL"
                                        << "ANNE-SOPHIE"
                                        << "01/02/1985";
    // The letter writes the name another way: the folder's spelling wins.
    QTest::newRow("existing, written otherwise") << true << "LE-GALL ANNE 01-02-1985"
                                                 << "le gall"
                                                 << "anne" << QDate(1985, 2, 1) << "LE-GALL"
                                                 << "ANNE"
                                                 << "01/02/1985";
    // A folder named without a date keeps the letter's date in the field.
    QTest::newRow("existing, no date in its name") << true << "MARTIN JULIE"
                                                   << "Martin"
                                                   << "Julie" << QDate(1977, 12, 12) << "MARTIN"
                                                   << "JULIE"
                                                   << "12/12/1977";
    // A new folder: the letter's identity in the one form folder names take.
    QTest::newRow("new, accents") << false << "LEFEVRE HELENE 03-04-1990"
                                  << "Lefèvre"
                                  << "Hélène" << QDate(1990, 4, 3) << "LEFEVRE"
                                  << "HELENE"
                                  << "03/04/1990";
    // The apostrophe, absent from the folder name, is kept in the field, so a new proposal's
    // fields come from the letter's names and not from the folder name.
    QTest::newRow("new, no date") << false << "NDIAYE AWA"
                                  << "N'Diaye"
                                  << "Awa" << QDate() << "N'DIAYE"
                                  << "AWA"
                                  << "";
  }
  void fieldsOfAProposal() {
    QFETCH(bool, exists);
    QFETCH(QString, folder);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QDate, birth);
    ProposedFolder p;
    p.kind = exists ? ProposedFolder::Kind::Existing : ProposedFolder::Kind::New;
    p.folderName = folder;
    p.surname = surname;
    p.firstName = firstName;
    p.birthDate = birth;
    const IdentityFields fields = IdentityOfProposal(p);
    // QTEST fetches the named column itself before comparing, so the want columns need no QFETCH.
    QTEST(fields.surname, "wantSurname");
    QTEST(fields.firstName, "wantFirstName");
    QTEST(fields.dateText, "wantDate");
  }
};

QUORVANE_TEST_MAIN(TestProposedIdentity)
#include "test_proposed_identity.moc"
