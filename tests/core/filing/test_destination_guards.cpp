/*
 * Tests where a filing goes and which question is asked before it. DestinationOfIdentity turns
 * typed identity fields into a normalised folder name under the data folder. DestinationOfFolder
 * wraps a folder pointed at, and DescribeDestination gives the texts shown for either.
 * CheckDestination then takes a destination, the typed fields and a PatientFolderLookup, and
 * returns a GuardQuestion whose kind, choices and default are compared with a decision table. The
 * last test checks that the list lookup and the snapshot lookup answer the same queries alike.
 */
#include "core/filing/filing_destination.h"
#include "core/filing/filing_guards.h"
#include "core/patients/folder_snapshot.h"

#include "test_main.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Lets the enum be a QTest column and be read with QFETCH in guards().
Q_DECLARE_METATYPE(GuardQuestion::Kind)

// The destination of a filing and the questions asked before it: whose folder
// it is, near-duplicates, homonyms and an identity typed against the folder
// pointed at.
class TestDestinationGuards : public QObject {
  Q_OBJECT

  static QStringList choicesOf(const GuardQuestion& q) {
    // Flattens the choices into short strings: "back", or "here:" or "use:" followed by the folder
    // name. The question's order is kept, so the table compares order as well as content.
    QStringList out;
    for (const GuardChoice& c : q.choices) {
      switch (c.action) {
      case GuardChoice::Action::GoBack:
        out << "back";
        break;
      case GuardChoice::Action::FileHere:
        out << "here:" + c.folderName;
        break;
      case GuardChoice::Action::UseFolder:
        out << "use:" + c.folderName;
        break;
      }
    }
    return out;
  }

private slots:
  // The folder the identity names, whichever way the names came.
  void destinationOfIdentity_data() {
    // Each row shows a normalisation: capitals, day and month padded to two digits, blanks
    // collapsed, accents and a title dropped. The date is left out of the name when the field
    // holds only the empty mask.
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("folderName");
    QTest::newRow("typed and left") << "DUPONT"
                                    << "MARIE"
                                    << "01/02/1985"
                                    << "DUPONT MARIE 01-02-1985";
    QTest::newRow("typed, not left yet") << "dupont"
                                         << "marie"
                                         << "1/2/1985"
                                         << "DUPONT MARIE 01-02-1985";
    QTest::newRow("double blank") << "LE  GALL"
                                  << "ANNE-SOPHIE"
                                  << "14/07/1979"
                                  << "LE GALL ANNE-SOPHIE 14-07-1979";
    QTest::newRow("captured with F1, filed at once") << "Martin-Dupont"
                                                     << "\u00E9lodie"
                                                     << "05/11/1990"
                                                     << "MARTIN-DUPONT ELODIE 05-11-1990";
    QTest::newRow("from the clipboard, title and all") << "Mme Lef\u00E8vre"
                                                       << "Anne"
                                                       << "  /  /    "
                                                       << "LEFEVRE ANNE";
    QTest::newRow("initial from the menu") << "DUPONT"
                                           << "m"
                                           << "  /  /    "
                                           << "DUPONT M";
  }
  void destinationOfIdentity() {
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, date);
    QFETCH(QString, folderName);
    QTemporaryDir data;
    const IdentityDestination d = DestinationOfIdentity({surname, firstName, date}, data.path());
    QVERIFY(d.status.ok());
    QCOMPARE(d.destination.folderName, folderName);
    QCOMPARE(d.destination.folder, data.path() + "/" + folderName);
    // The temporary data folder is empty, so no destination can exist yet.
    QVERIFY(!d.destination.exists);
    // The index records the same identity the folder's name carries.
    QCOMPARE(d.destination.index.surname + " " + d.destination.index.firstName,
             d.normalised.surname + " " + d.normalised.firstName);
  }

  void describeDestination() {
    // DestinationOfFolder gets empty identity fields here, so the birth date shown matches the
    // folder name's date, with its dashes turned into slashes.
    QTemporaryDir data;
    QVERIFY(QDir(data.path()).mkdir("DURAND LEA 30-06-1995"));
    const FilingDestination existing =
        DestinationOfFolder(data.path(), "DURAND LEA 30-06-1995", {});
    const DestinationText e = DescribeDestination(existing);
    QCOMPARE(e.patient, QString("DURAND LEA"));
    QCOMPARE(e.birth, QString("Date de naissance : 30/06/1995"));
    QCOMPARE(e.folderState, QString("Dossier existant"));
    QCOMPARE(e.path, data.path() + "/DURAND LEA 30-06-1995");
    // A name without a date gives the unknown-birth text, and a folder not on disk gives the
    // new-folder text.
    const DestinationText n =
        DescribeDestination(DestinationOfFolder(data.path(), "DURAND LEA", {}));
    QCOMPARE(n.birth, QString("Date de naissance inconnue"));
    QCOMPARE(n.folderState, QString("Nouveau dossier : il sera créé"));
  }

  // The decision table: what is asked, with which answers, which by default.
  void guards_data() {
    // existing lists the folders made in the data folder and given to the lookup. typed holds
    // surname, first name and birth date, and defaultChoice is an index into choices.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("pointed"); // empty: the folder of the identity typed
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<GuardQuestion::Kind>("kind");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<int>("defaultChoice");
    using K = GuardQuestion::Kind;
    const QString blank = "  /  /    ";

    // A folder already named by the identity, or no folder alike, asks nothing.
    QTest::newRow("new patient, nobody alike")
        << QStringList{"DURAND PAUL 01-01-1950"} << ""
        << QStringList{"DUPONT", "MARIE", "01/02/1985"} << K::None << QStringList{} << 0;
    QTest::newRow("existing folder of the identity")
        << QStringList{"DUPONT MARIE 01-02-1985"} << ""
        << QStringList{"dupont", "marie", "01/02/1985"} << K::None << QStringList{} << 0;

    // Near-duplicates differ from an existing folder only by a hyphen, a blank or an accent. The
    // offer to use that folder comes first and is the default, index 0.
    QTest::newRow("near-duplicate: hyphen for a blank")
        << QStringList{"LE GALL ANNE-SOPHIE 14-07-1979"} << ""
        << QStringList{"LE-GALL", "ANNE-SOPHIE", "14/07/1979"} << K::NearDuplicate
        << QStringList{"use:LE GALL ANNE-SOPHIE 14-07-1979", "back"} << 0;
    QTest::newRow("near-duplicate: blank for a hyphen")
        << QStringList{"MARTIN-DUPONT ELODIE 05-11-1990"} << ""
        << QStringList{"martin dupont", "elodie", "05/11/1990"} << K::NearDuplicate
        << QStringList{"use:MARTIN-DUPONT ELODIE 05-11-1990", "back"} << 0;
    QTest::newRow("near-duplicate: capital accent captured")
        << QStringList{"MARTIN-DUPONT ELODIE 05-11-1990"} << ""
        << QStringList{"Martin-Dupont", "\u00C9lodie", "05/11/1990"} << K::NearDuplicate
        << QStringList{"use:MARTIN-DUPONT ELODIE 05-11-1990", "back"} << 0;

    // Homonyms share surname and first name but not the date. Going back comes first and is the
    // default, then filing into the destination, then using the other folder.
    QTest::newRow("homonym: new folder, another date")
        << QStringList{"DURAND LEA 12-12-1960"} << "" << QStringList{"DURAND", "LEA", "30/06/1995"}
        << K::Homonyms
        << QStringList{"back", "here:DURAND LEA 30-06-1995", "use:DURAND LEA 12-12-1960"} << 0;
    QTest::newRow("homonym: new folder without a date")
        << QStringList{"DURAND LEA 12-12-1960"} << "" << QStringList{"DURAND", "LEA", blank}
        << K::Homonyms << QStringList{"back", "here:DURAND LEA", "use:DURAND LEA 12-12-1960"} << 0;
    // Once the typed date names an existing folder exactly, the other homonym is not raised.
    QTest::newRow("homonym: the date typed is the existing folder's")
        << QStringList{"DURAND LEA 12-12-1960", "DURAND LEA 30-06-1995"} << ""
        << QStringList{"DURAND", "LEA", "30/06/1995"} << K::None << QStringList{} << 0;
    // Pointing at a folder without typing a date still warns of the other homonym. Typing the
    // pointed folder's own date, in the next row, settles it.
    QTest::newRow("homonym: pointed without a date typed")
        << QStringList{"DURAND LEA 12-12-1960", "DURAND LEA 30-06-1995"} << "DURAND LEA 30-06-1995"
        << QStringList{"DURAND", "LEA", blank} << K::Homonyms
        << QStringList{"back", "here:DURAND LEA 30-06-1995", "use:DURAND LEA 12-12-1960"} << 0;
    QTest::newRow("homonym: pointed, its own date typed")
        << QStringList{"DURAND LEA 12-12-1960", "DURAND LEA 30-06-1995"} << "DURAND LEA 30-06-1995"
        << QStringList{"DURAND", "LEA", "30/06/1995"} << K::None << QStringList{} << 0;
    // A surname with an extra particle counts as a homonym only when the first name and date also
    // match. With another date, the next row asks nothing.
    QTest::newRow("homonym: a particle more, same first name and date")
        << QStringList{"GALL ANNE 14-07-1979"} << "" << QStringList{"LE GALL", "ANNE", "14/07/1979"}
        << K::Homonyms
        << QStringList{"back", "here:LE GALL ANNE 14-07-1979", "use:GALL ANNE 14-07-1979"} << 0;
    QTest::newRow("a particle more, another date: someone else")
        << QStringList{"GALL ANNE 14-07-1980"} << "" << QStringList{"LE GALL", "ANNE", "14/07/1979"}
        << K::None << QStringList{} << 0;

    // Disagreement means the typed identity differs from the pointed folder, and going back is the
    // default. A folder of the typed identity is offered only when it exists, as the second row
    // shows.
    QTest::newRow("pointed, another year typed")
        << QStringList{"PETIT ZOE 02-03-2001"} << "PETIT ZOE 02-03-2001"
        << QStringList{"PETIT", "ZOE", "02/03/2002"} << K::Disagreement
        << QStringList{"back", "here:PETIT ZOE 02-03-2001"} << 0;
    QTest::newRow("pointed, the typed identity has its own folder")
        << QStringList{"PETIT ZOE 02-03-2001", "PETIT ZOE 02-03-2002"} << "PETIT ZOE 02-03-2001"
        << QStringList{"PETIT", "ZOE", "02/03/2002"} << K::Disagreement
        << QStringList{"back", "here:PETIT ZOE 02-03-2001", "use:PETIT ZOE 02-03-2002"} << 0;
    QTest::newRow("pointed, another patient typed")
        << QStringList{"PETIT ZOE 02-03-2001"} << "PETIT ZOE 02-03-2001"
        << QStringList{"MARTIN", "", blank} << K::Disagreement
        << QStringList{"back", "here:PETIT ZOE 02-03-2001"} << 0;
    // Typing only the start of the pointed surname, or nothing at all, raises no disagreement.
    QTest::newRow("pointed after typing the beginning")
        << QStringList{"PETIT ZOE 02-03-2001"} << "PETIT ZOE 02-03-2001"
        << QStringList{"PET", "", blank} << K::None << QStringList{} << 0;
    QTest::newRow("pointed with nothing typed")
        << QStringList{"PETIT ZOE 02-03-2001"} << "PETIT ZOE 02-03-2001"
        << QStringList{"", "", blank} << K::None << QStringList{} << 0;
  }
  void guards() {
    QFETCH(QStringList, existing);
    QFETCH(QString, pointed);
    QFETCH(QStringList, typed);
    QFETCH(GuardQuestion::Kind, kind);
    QFETCH(QStringList, choices);
    QFETCH(int, defaultChoice);
    QTemporaryDir data;
    for (const QString& name : existing)
      QVERIFY(QDir(data.path()).mkdir(name));
    // The three strings become surname, first name and birth date, in that order.
    const IdentityFields fields{typed[0], typed[1], typed[2]};
    FilingDestination destination;
    // An empty pointed column means the destination comes from the typed identity, and the row
    // then requires that step to succeed.
    if (pointed.isEmpty()) {
      const IdentityDestination d = DestinationOfIdentity(fields, data.path());
      QVERIFY(d.status.ok());
      destination = d.destination;
    } else {
      destination = DestinationOfFolder(data.path(), pointed, fields);
    }
    // The lookup is built from the same names just made on disk.
    const GuardQuestion q = CheckDestination(destination, fields, FolderListLookup(existing));
    QCOMPARE(q.kind, kind);
    QCOMPARE(choicesOf(q), choices);
    // needed() must match exactly whether choices are offered, so a None question carries no
    // choices.
    QCOMPARE(q.needed(), !choices.isEmpty());
    if (q.needed()) {
      QCOMPARE(q.defaultChoice, defaultChoice);
      // The question names every folder it offers.
      for (const GuardChoice& c : q.choices)
        if (c.action == GuardChoice::Action::UseFolder)
          QVERIFY2(q.text.contains(c.folderName), qPrintable(q.text));
    }
  }

  // A list read once and the folder index's snapshot answer alike.
  void lookupFindsByKeyAndPerson() {
    // These names must be told apart: a blank dropped from the surname, another date, and a longer
    // first name.
    const QStringList names{"LE GALL ANNE 14-07-1979", "LEGALL ANNE 14-07-1979",
                            "LE GALL ANNE 01-01-2000", "LE GALL ANNETTE"};
    std::vector<std::string> bytes;
    for (const QString& name : names)
      bytes.push_back(name.toStdString());
    const FolderListLookup list(names);
    const SnapshotLookup snapshot(FolderSnapshot::build("/data", true, bytes));
    const QList<const PatientFolderLookup*> lookups{&list, &snapshot};
    for (const PatientFolderLookup* lookup : lookups) {
      // The name key ignores blanks and dashes, so both spellings of the surname share it.
      QCOMPARE(lookup->foldersWithNameKey("LEGALLANNE14071979"),
               (QStringList{"LE GALL ANNE 14-07-1979", "LEGALL ANNE 14-07-1979"}));
      // Matching is by person, not by date. It ignores case and the blank inside the surname, and
      // does not take a longer first name. Results come in name order, not in the order given.
      QCOMPARE(lookup->foldersOfPerson("le gall", "Anne"),
               (QStringList{"LE GALL ANNE 01-01-2000", "LE GALL ANNE 14-07-1979",
                            "LEGALL ANNE 14-07-1979"}));
      // Empty queries give nothing rather than every folder.
      QCOMPARE(lookup->foldersOfPerson("", ""), QStringList{});
      QCOMPARE(lookup->foldersWithNameKey(""), QStringList{});
    }
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestDestinationGuards)
#include "test_destination_guards.moc"
