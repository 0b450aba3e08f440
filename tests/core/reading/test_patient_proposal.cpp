/*
 * Checks NewPatientFolderName and ProposeFromText, which ranks a PatientDirectory's existing
 * folders, and possibly a new folder, for the patient a letter names. Rows give the letter, the
 * directory's folder names, the proposal that must head the list and one that must never appear.
 * render() turns each proposal into its folder name, marked (new) when it would be created, so
 * rankings compare as plain strings. Every call passes kToday, and one passes a limit on the
 * count.
 */
#include "core/reading/patient_proposal.h"

#include "test_main.h"

#include <QTest>

namespace {

// The same fixed reference day as in the reading tests. The age row relies on it to tell which
// birth year fits 39 years.
const QDate kToday(2024, 6, 1);

// A New proposal gets " (new)" after its folder name, so rows can tell a folder to be made from an
// existing one of the same name, and failure messages can list the whole ranking.
QStringList render(const QList<ProposedFolder>& proposals) {
  QStringList out;
  for (const ProposedFolder& p : proposals)
    out << p.folderName +
               (p.kind == ProposedFolder::Kind::New ? QStringLiteral(" (new)") : QString());
  return out;
}

} // namespace

class TestPatientProposal : public QObject {
  Q_OBJECT
private slots:
  // Folder names are SURNAME FIRSTNAME dd-MM-yyyy in capitals without accents. Hyphens, particles
  // and apostrophes stay, a typographic apostrophe becomes a plain one, and an invalid date leaves
  // the date out.
  void newFolderName_data() {
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Dupont"
                           << "Marie" << QDate(1985, 2, 1) << "DUPONT MARIE 01-02-1985";
    QTest::newRow("accents and ligature")
        << "Lefèvre"
        << "Hélène" << QDate(1985, 2, 1) << "LEFEVRE HELENE 01-02-1985";
    QTest::newRow("particle, hyphen and apostrophe kept")
        << "Le Gall"
        << "Anne-Sophie" << QDate(1990, 11, 5) << "LE GALL ANNE-SOPHIE 05-11-1990";
    QTest::newRow("typographic apostrophe") << QString::fromUtf8("N’Diaye") << "Aïssatou"
                                            << QDate(1979, 7, 14) << "N'DIAYE AISSATOU 14-07-1979";
    QTest::newRow("no date") << "DUPONT"
                             << "Marie" << QDate() << "DUPONT MARIE";
  }
  void newFolderName() {
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QDate, birth);
    QFETCH(QString, name);
    QCOMPARE(NewPatientFolderName(surname, firstName, birth), name);
  }

  // The folders proposed for a letter, best first; `first` is the one that
  // must head the list, `absent` one that must never appear.
  void ranking_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("absent");
    const QString letter = "Mme DUPONT Marie, née le 01/02/1985, consulte.";
    QTest::newRow("the patient's folder")
        << letter << QStringList{"DUPONT MARIE 01-02-1985", "DUPONT SOPHIE 01-02-1985"}
        << "DUPONT MARIE 01-02-1985"
        << "DUPONT SOPHIE 01-02-1985";
    // A folder with the same names but another birth date is not the patient's. The new folder
    // ranks first, and the homonym must not be offered at all.
    QTest::newRow("a homonym born another day gives way to a new folder")
        << letter << QStringList{"DUPONT MARIE 05-06-1970"} << "DUPONT MARIE 01-02-1985 (new)"
        << "DUPONT MARIE 05-06-1970";
    QTest::newRow("the right one among homonyms")
        << letter << QStringList{"DUPONT MARIE 05-06-1970", "DUPONT MARIE 01-02-1985"}
        << "DUPONT MARIE 01-02-1985"
        << "DUPONT MARIE 05-06-1970";
    QTest::newRow("folder spelt with accents and hyphens")
        << "Mme Hélène LEFÈVRE-DURAND née le 01/02/1985"
        << QStringList{"LEFEVRE DURAND HELENE 01-02-1985"} << "LEFEVRE DURAND HELENE 01-02-1985"
        << "";
    QTest::newRow("new patient, accents folded")
        << "Mme Hélène LEFÈVRE née le 01/02/1985" << QStringList{"DUPONT MARIE 01-02-1985"}
        << "LEFEVRE HELENE 01-02-1985 (new)"
        << "DUPONT MARIE 01-02-1985";
    // When the text gives both names, a folder under either one matches; the usage name ranks
    // first when both folders exist.
    QTest::newRow("folder under the birth name")
        << "Mme DUPONT née MARTIN Marie, née le 01/02/1985"
        << QStringList{"MARTIN MARIE 01-02-1985"} << "MARTIN MARIE 01-02-1985"
        << "";
    QTest::newRow("usage name before birth name")
        << "Mme DUPONT née MARTIN Marie, née le 01/02/1985"
        << QStringList{"MARTIN MARIE 01-02-1985", "DUPONT MARIE 01-02-1985"}
        << "DUPONT MARIE 01-02-1985"
        << "";
    // A surname differing by one letter still matches when the birth date agrees.
    QTest::newRow("a scanning slip in the name, same date")
        << "Mme DUPOMT Marie, née le 01/02/1985" << QStringList{"DUPONT MARIE 01-02-1985"}
        << "DUPONT MARIE 01-02-1985"
        << "";
    QTest::newRow("compound first name on the folder")
        << "Mme DUPONT Marie, née le 01/02/1985" << QStringList{"DUPONT MARIE CLAIRE 01-02-1985"}
        << "DUPONT MARIE CLAIRE 01-02-1985"
        << "";
    // With no birth date in the letter, the age is checked against each folder's date from the
    // reference day. 39 years fits one homonym, and the other is not offered.
    QTest::newRow("an age tells homonyms apart")
        << "Lyon, le 12 mars 2024. Mme DUPONT Marie, 39 ans, consulte."
        << QStringList{"DUPONT MARIE 03-04-1950", "DUPONT MARIE 01-02-1985"}
        << "DUPONT MARIE 01-02-1985"
        << "DUPONT MARIE 03-04-1950";
    // The letter's writer is never proposed, even when a folder carries the writer's name.
    QTest::newRow("the doctor's own folder is never proposed")
        << "Docteur Jean MARTIN\nGynécologue\n\nMme DUPONT Marie, née le 01/02/1985\n\nDr Jean "
           "MARTIN"
        << QStringList{"MARTIN JEAN 01-01-1960", "DUPONT MARIE 01-02-1985"}
        << "DUPONT MARIE 01-02-1985"
        << "MARTIN JEAN 01-01-1960";
    QTest::newRow("only the surname and the date")
        << "Mme DUPONT, DDN 01/02/1985" << QStringList{"DUPONT MARIE 01-02-1985"}
        << "DUPONT MARIE 01-02-1985"
        << "";
  }
  void ranking() {
    QFETCH(QString, text);
    QFETCH(QStringList, folders);
    QFETCH(QString, first);
    QFETCH(QString, absent);
    const QStringList proposed = render(ProposeFromText(text, PatientDirectory(folders), kToday));
    QVERIFY2(!proposed.isEmpty() && proposed.first() == first, qPrintable(proposed.join(" | ")));
    if (!absent.isEmpty())
      QVERIFY2(!proposed.contains(absent), qPrintable(proposed.join(" | ")));
  }

  // A folder with her first name and day of birth under another surname
  // may be hers under her birth name: shown, but after the new folder.
  void sameFirstNameAndDayUnderAnotherSurname() {
    // The new folder under the letter's surname ranks first and the other-surname folder follows.
    // The date 31.08.52 reads as 1952.
    const QStringList proposed =
        render(ProposeFromText("Madame Nathalie Joly (DDN 31.08.52) consulte.",
                               PatientDirectory({"MEYER NATHALIE 31-08-1952"}), kToday));
    QCOMPARE(proposed,
             (QStringList{"JOLY NATHALIE 31-08-1952 (new)", "MEYER NATHALIE 31-08-1952"}));
  }

  void fieldsOfTheProposal() {
    // With an empty directory the only proposal is the new folder. Its fields are in folder form,
    // capitals without accents, and its score lies within 1 to 100.
    const QList<ProposedFolder> proposed = ProposeFromText("Mme Hélène LEFÈVRE née le 01/02/1985",
                                                           PatientDirectory(QStringList()), kToday);
    QCOMPARE(proposed.size(), 1);
    QCOMPARE(proposed[0].kind, ProposedFolder::Kind::New);
    QCOMPARE(proposed[0].surname, QStringLiteral("LEFEVRE"));
    QCOMPARE(proposed[0].firstName, QStringLiteral("HELENE"));
    QCOMPARE(proposed[0].birthDate, QDate(1985, 2, 1));
    QVERIFY(proposed[0].score >= 1 && proposed[0].score <= 100);
  }

  void atMostTheLimit() {
    QStringList folders;
    // Nine homonyms born on days 01 to 09 of different years. The letter has no date, so all of
    // them can match, and the last argument caps the list at 5.
    for (int day = 1; day <= 9; ++day)
      folders << QStringLiteral("DUPONT MARIE 0%1-02-19%2").arg(day).arg(70 + day);
    const auto proposed =
        ProposeFromText("Mme DUPONT Marie consulte.", PatientDirectory(folders), kToday, 5);
    QCOMPARE(proposed.size(), 5);
  }

  // A lab file's table gives its cells as they stand: a first name with a
  // '/' in it is never proposed as a new folder, which the filing would
  // refuse to make.
  void noNewFolderTheFilingWouldRefuse() {
    // A '/' in the cell rules out a new folder, while the same cell without it gives a new folder
    // with no date.
    const QStringList proposed =
        render(ProposeFromText("Nom\tPrénom\nLE GALL\tAnne-Sop/hie",
                               PatientDirectory({"MARTIN JEAN 01-01-1960"}), kToday));
    for (const QString& name : proposed)
      QVERIFY2(!name.contains('/'), qPrintable(name));
    const QStringList plain = render(ProposeFromText(
        "Nom\tPrénom\nLE GALL\tAnne-Sophie", PatientDirectory({"MARTIN JEAN 01-01-1960"}), kToday));
    QVERIFY2(plain.contains("LE GALL ANNE-SOPHIE (new)"), qPrintable(plain.join(" | ")));
  }

  // Texts naming no patient give no proposal, even with doctors' folders in the directory.
  void nothingPlausible_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("results without a name") << "Hémoglobine 12,5 g/dl\nPlaquettes 250 G/l";
    QTest::newRow("only doctors") << "Dr Jean MARTIN\nGynécologue\n\nCher confrère, Dr Paul ROUX";
    QTest::newRow("a city and a date") << "Lyon, le 12 mars 2024";
  }
  void nothingPlausible() {
    QFETCH(QString, text);
    const QStringList proposed = render(ProposeFromText(
        text, PatientDirectory({"MARTIN JEAN 01-01-1960", "ROUX PAUL 02-02-1962"}), kToday));
    QVERIFY2(proposed.isEmpty(), qPrintable(proposed.join(" | ")));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestPatientProposal)
#include "test_patient_proposal.moc"
