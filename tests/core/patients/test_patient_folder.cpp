/*
 * Tests how a patient folder's name and path are built from surname, first name and birth date,
 * which entries are refused, where filing points, how the folder is made on disk, and how the data
 * folder is searched with wildcard patterns. Naming and refusals run as data rows through
 * BuildPatientFolder, and each naming row also checks that PatientFolderPath rebuilds the same
 * path. The search slots share one tree in m_tree, built once by makeTree and kept for the life of
 * the test object. NamePattern is tried on hand-picked cases, then against a slow recursive
 * matcher on 20000 random pattern and name pairs.
 */
#include "core/patients/filing_target.h"
#include "core/patients/folder_search.h"
#include "core/patients/patient_folder.h"

#include "test_main.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QTest>

#include <unistd.h>

class TestPatientFolder : public QObject {
  Q_OBJECT

private slots:
  void naming_data();
  void naming();
  void refusals_data();
  void refusals();
  void filingTarget();
  void creation();
  void search_data();
  void search();
  void searchMissingFolder();
  void atFolders();
  void patterns();
  void patternsAgainstReference();

private:
  // Shared by every search slot and removed with the test object, so the tree is built only once.
  QTemporaryDir m_tree;
  void makeTree();
};

// The text an empty date field holds; the rows show it is kept as it is and adds no date to the
// name.
static const QString kBlank = QStringLiteral("  /  /    ");

void TestPatientFolder::naming_data() {
  QTest::addColumn<QString>("surname");
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("date");
  QTest::addColumn<QString>("dataFolder");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("folder");
  // The date text as given back to the form: rewritten, kept, or emptied when it is no valid date.
  QTest::addColumn<QString>("dateAfter");

  const QString data = QStringLiteral("/srv/DATA");
  // The date's slashes become dashes and the three parts are joined by single spaces: "DUPONT
  // MARIE 01-02-1985".
  QTest::newRow("full identity") << "DUPONT"
                                 << "MARIE"
                                 << "01/02/1985" << data << "DUPONT MARIE 01-02-1985"
                                 << "/srv/DATA/DUPONT MARIE 01-02-1985"
                                 << "01/02/1985";
  QTest::newRow("surname only, blank date") << "DUPONT"
                                            << "" << kBlank << data << "DUPONT"
                                            << "/srv/DATA/DUPONT" << kBlank;
  // With no surname the name starts at the first name, with no leading space.
  QTest::newRow("first name only") << ""
                                   << "MARIE"
                                   << "01/02/1985" << data << "MARIE 01-02-1985"
                                   << "/srv/DATA/MARIE 01-02-1985"
                                   << "01/02/1985";
  // With only a date the joining space stays, so the name begins with a blank.
  QTest::newRow("date only keeps its leading space") << ""
                                                     << ""
                                                     << "01/02/1985" << data << " 01-02-1985"
                                                     << "/srv/DATA/ 01-02-1985"
                                                     << "01/02/1985";
  // 31 February does not exist, so the date is left out of the name and cleared from the field.
  QTest::newRow("impossible date emptied") << "DUPONT"
                                           << "MARIE"
                                           << "31/02/1985" << data << "DUPONT MARIE"
                                           << "/srv/DATA/DUPONT MARIE"
                                           << "";
  QTest::newRow("partly typed date emptied") << "DUPONT"
                                             << "MARIE"
                                             << "01/02/19  " << data << "DUPONT MARIE"
                                             << "/srv/DATA/DUPONT MARIE"
                                             << "";
  // " 1/ 2/1985" is read as a date and written back zero-padded as 01/02/1985.
  QTest::newRow("date padded by the field is rewritten")
      << "DUPONT"
      << "MARIE"
      << " 1/ 2/1985" << data << "DUPONT MARIE 01-02-1985"
      << "/srv/DATA/DUPONT MARIE 01-02-1985"
      << "01/02/1985";
  QTest::newRow("empty date text counts as invalid") << "DUPONT"
                                                     << ""
                                                     << "" << data << "DUPONT"
                                                     << "/srv/DATA/DUPONT"
                                                     << "";
  // The separator already ending the data folder is kept and another is added, giving two slashes;
  // PatientFolderPath must build the same string.
  QTest::newRow("data folder ending with a separator: three become two")
      << "DUPONT"
      << "" << kBlank << "/srv/DATA/"
      << "DUPONT"
      << "/srv/DATA//DUPONT" << kBlank;
  // Tabs, spaces and the carriage return are trimmed from the ends, leaving one space between the
  // parts.
  QTest::newRow("blanks and controls trimmed as a whole")
      << "\t DUPONT"
      << "MARIE \r" << kBlank << data << "DUPONT MARIE"
      << "/srv/DATA/DUPONT MARIE" << kBlank;
  QTest::newRow("inner blanks kept") << "LE GALL"
                                     << "ANNE  SOPHIE" << kBlank << data << "LE GALL ANNE  SOPHIE"
                                     << "/srv/DATA/LE GALL ANNE  SOPHIE" << kBlank;
  // ".." is refused only as a whole name; as part of ".. MARIE" it passes.
  QTest::newRow("dots inside a longer name are fine") << ".."
                                                      << "MARIE" << kBlank << data << ".. MARIE"
                                                      << "/srv/DATA/.. MARIE" << kBlank;
}

void TestPatientFolder::naming() {
  QFETCH(QString, surname);
  QFETCH(QString, first);
  QFETCH(QString, date);
  QFETCH(QString, dataFolder);
  // The result carries a status, the folder name, the full path and the date text to show back.
  const PatientFolderNaming n = BuildPatientFolder(surname, first, date, dataFolder);
  QVERIFY2(n.status.ok(), qPrintable(n.status.error()));
  QTEST(n.folderName, "name");
  QTEST(n.folder, "folder");
  // Filing into the same folder picked in the list reaches the same path.
  QTEST(PatientFolderPath(dataFolder, n.folderName), "folder");
  QTEST(n.dateText, "dateAfter");
}

void TestPatientFolder::refusals_data() {
  QTest::addColumn<QString>("surname");
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("date");
  QTest::addColumn<QString>("message");
  // Refused for its slash, before any dot check, so it cannot climb out of the data folder.
  QTest::newRow("slash in surname") << "../../etc"
                                    << "" << kBlank
                                    << "Le nom ne doit pas contenir le caractère « / ».\r"
                                       "Corrigez la saisie.";
  QTest::newRow("slash in first name") << "DUPONT"
                                       << "A/B" << kBlank
                                       << "Le prénom ne doit pas contenir le caractère « / ».\r"
                                          "Corrigez la saisie.";
  // A NUL inside the surname has its own message.
  QTest::newRow("NUL") << QStringLiteral("DUP") + QChar(0) + QStringLiteral("ONT") << "" << kBlank
                       << "Le nom contient un caractère invalide.\rCorrigez la saisie.";
  QTest::newRow("whole name dot-dot") << ".."
                                      << "" << kBlank
                                      << "Le nom du dossier patient « .. » n'est pas valide.\r"
                                         "Saisissez le nom, le prénom ou la date de naissance.";
  // " . " trims to "." and the impossible date is dropped, so the whole name is "." and is
  // refused.
  QTest::newRow("whole name dot") << ""
                                  << " . "
                                  << "31/02/1985"
                                  << "Le nom du dossier patient « . » n'est pas valide.\r"
                                     "Saisissez le nom, le prénom ou la date de naissance.";
  // A blank surname trims to nothing, and an empty name would join to the data folder itself.
  QTest::newRow("nothing at all: would be the data folder itself")
      << " "
      << "" << kBlank
      << "Le nom du dossier patient «  » n'est pas valide.\r"
         "Saisissez le nom, le prénom ou la date de naissance.";
}

void TestPatientFolder::refusals() {
  QFETCH(QString, surname);
  QFETCH(QString, first);
  QFETCH(QString, date);
  const PatientFolderNaming n = BuildPatientFolder(surname, first, date, "/srv/DATA");
  QVERIFY(!n.status.ok());
  QTEST(n.status.error(), "message");
  // On refusal no partial path or name is left for a caller to use.
  QVERIFY(n.folder.isEmpty());
  QVERIFY(n.folderName.isEmpty());
}

// The target is joined like every patient folder and carries its own index;
// a refused name (empty) leaves no target, never the data folder itself.
void TestPatientFolder::filingTarget() {
  FilingTarget target;
  // A fresh target is empty and has no index path.
  QVERIFY(target.isEmpty());
  QCOMPARE(target.index(), QString());
  target.pointAt("/srv/DATA/", "DUPONT MARIE");
  QCOMPARE(target.folderName(), QStringLiteral("DUPONT MARIE"));
  // The folder is joined by the same rule as any patient folder, trailing slash included.
  QCOMPARE(target.folder(), PatientFolderPath("/srv/DATA/", "DUPONT MARIE"));
  // The index is _INDEX.INI inside the target folder.
  QCOMPARE(target.index(), target.folder() + "/_INDEX.INI");
  // An empty name clears the target instead of pointing it at the data folder.
  target.pointAt("/srv/DATA", QString());
  QVERIFY(target.isEmpty());
  QCOMPARE(target.folderName(), QString());
  QCOMPARE(target.index(), QString());
}

void TestPatientFolder::creation() {
  QTemporaryDir dir;
  // Two levels below the temporary folder, with DATA not made yet.
  const QString folder = dir.path() + "/DATA/DUPONT MARIE 01-02-1985";
  // The data folder above is never made: a share that dropped leaves its bare
  // mount point, and a folder made there would hide what is filed into it.
  Result missing = CreatePatientFolder(folder);
  QVERIFY(!missing.ok());
  QCOMPARE(missing.error(),
           "Impossible de créer le répertoire " + folder + " : le dossier n'existe pas");
  // The failed call left DATA uncreated.
  QVERIFY(!QFileInfo::exists(dir.path() + "/DATA"));
  QVERIFY(QDir().mkdir(dir.path() + "/DATA"));
  QVERIFY(CreatePatientFolder(folder).ok());
  QVERIFY(QFileInfo(folder).isDir());
  // A second call on an existing folder still succeeds.
  QVERIFY(CreatePatientFolder(folder).ok()); // already there: nothing to do

  // A file standing where a parent folder should be.
  QFile blocker(dir.path() + "/FILE");
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const Result r = CreatePatientFolder(dir.path() + "/FILE/DUPONT");
  QVERIFY(!r.ok());
  // The message gives the path and then, after " : ", the reason the system gave.
  QVERIFY2(r.error().startsWith(QStringLiteral("Impossible de créer le répertoire ") + dir.path() +
                                "/FILE/DUPONT : "),
           qPrintable(r.error()));
  // An empty path is refused.
  QVERIFY(!CreatePatientFolder(QString()).ok());
}

void TestPatientFolder::makeTree() {
  // Its first folder shows that the tree is already built, so later calls return at once.
  if (QDir(m_tree.path()).exists("DUPONT MARIE 01-02-1985"))
    return;
  QDir d(m_tree.path());
  for (const char* name :
       {"DUPONT MARIE 01-02-1985", "dupont jeanne", "DUPUIS MARIE-CLAIRE 03-04-1970",
        "DUMARTIN ANNE 03-04-1970", "MARTIN PAUL", "@ARCHIVES", "@DUPONT", ".DUPONT CACHE",
        "HÉLÈNE DUPRÉ", "hélène durand", "DUP", "X1Y", "XY"})
    QVERIFY(d.mkdir(QString::fromUtf8(name)));
  // Plain files, some beginning like patient names, which no search may list; each QFile is closed
  // when it leaves scope.
  for (const char* file : {"DUPONT LETTRE.PDF", "MARIE.TXT", "_INDEX.INI"}) {
    QFile f(d.filePath(QString::fromUtf8(file)));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  // Links: one to a patient folder counts as that folder, one to a file not.
  QVERIFY(symlink("DUPONT MARIE 01-02-1985", qPrintable(d.filePath("DUPONT LIEN"))) == 0);
  QVERIFY(symlink("MARIE.TXT", qPrintable(d.filePath("DUPONT LIEN FICHIER"))) == 0);
}

void TestPatientFolder::search_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QStringList>("expected");
  // The "@" and dot folders, the file "DUPONT LETTRE.PDF" and the link to a file are left out, and
  // the order ignores case.
  QTest::newRow("surname typed, first name empty") // every folder beginning DUP
      << SurnameSearchPattern("DUP", "")
      << QStringList{"DUP", "dupont jeanne", "DUPONT LIEN", "DUPONT MARIE 01-02-1985",
                     "DUPUIS MARIE-CLAIRE 03-04-1970"};
  QTest::newRow("lower-case typing")
      << SurnameSearchPattern("dupont", "")
      << QStringList{"dupont jeanne", "DUPONT LIEN", "DUPONT MARIE 01-02-1985"};
  QTest::newRow("surname and first name")
      << SurnameSearchPattern("DUP", "MARIE")
      << QStringList{"DUPONT MARIE 01-02-1985", "DUPUIS MARIE-CLAIRE 03-04-1970"};
  // The letters may sit anywhere, so DUMARTIN and MARTIN PAUL match as well as the MARIE folders.
  QTest::newRow("first name anywhere")
      << FirstNameSearchPattern("MAR")
      << QStringList{"DUMARTIN ANNE 03-04-1970", "DUPONT MARIE 01-02-1985",
                     "DUPUIS MARIE-CLAIRE 03-04-1970", "MARTIN PAUL"};
  // É and é are one letter to the search, so both Hélène folders match.
  QTest::newRow("accented letters ignore case too")
      << SurnameSearchPattern(QStringLiteral("hélène"), "")
      << QStringList{QStringLiteral("HÉLÈNE DUPRÉ"), QStringLiteral("hélène durand")};
  // Case is folded but accents are not removed: Ô never matches O.
  QTest::newRow("accent typed finds no plain letters")
      << SurnameSearchPattern(QStringLiteral("DUPÔNT"), "") << QStringList{};
  // '?' takes exactly one character, so X1Y matches and XY does not.
  QTest::newRow("question mark is one character")
      << HistorySearchPattern("X?Y") << QStringList{"X1Y"};
  QTest::newRow("history text is the whole name, any case")
      << HistorySearchPattern("dupont marie 01-02-1985") << QStringList{"DUPONT MARIE 01-02-1985"};
  QTest::newRow("history of a name no longer there")
      << HistorySearchPattern("DUPONT MARIE 01-02-1986") << QStringList{};
  // Only the folders and the link to a folder; "@" and dot folders, files and the link to a file
  // stay out.
  QTest::newRow("star lists every patient folder") << HistorySearchPattern("*")
                                                   << QStringList{"DUMARTIN ANNE 03-04-1970",
                                                                  "DUP",
                                                                  "dupont jeanne",
                                                                  "DUPONT LIEN",
                                                                  "DUPONT MARIE 01-02-1985",
                                                                  "DUPUIS MARIE-CLAIRE 03-04-1970",
                                                                  QStringLiteral("HÉLÈNE DUPRÉ"),
                                                                  QStringLiteral("hélène durand"),
                                                                  "MARTIN PAUL",
                                                                  "X1Y",
                                                                  "XY"};
  // A '/' typed into a surname yields no match.
  QTest::newRow("a slash typed never matches") << SurnameSearchPattern("DUP/", "") << QStringList{};
}

void TestPatientFolder::search() {
  makeTree();
  QFETCH(QString, pattern);
  QFETCH(QStringList, expected);
  QCOMPARE(SearchPatientFolders(m_tree.path(), pattern), expected);
}

void TestPatientFolder::searchMissingFolder() {
  // A missing or empty data folder gives an empty list rather than an error.
  QCOMPARE(SearchPatientFolders(m_tree.path() + "/NOWHERE", "*"), QStringList{});
  QCOMPARE(SearchPatientFolders(QString(), "*"), QStringList{});
}

void TestPatientFolder::atFolders() {
  makeTree();
  // Only the "@" folders are listed, in name order.
  QCOMPARE(ListAtFolders(m_tree.path()), (QStringList{"@ARCHIVES", "@DUPONT"}));
}

void TestPatientFolder::patterns() {
  // The literal beginning is checked first; a name shorter than it must not
  // be read past its end, and stars on both sides of a run still match.
  const NamePattern p(QStringLiteral("DUPONT*MARIE*"));
  // matches takes UTF-8 bytes with their length; case is folded and the stars absorb the spaces
  // between the words.
  QVERIFY(p.matches("dupont   marie", 14));
  // "DUPO" is shorter than the literal "DUPONT", so it fails without reading past its four bytes.
  QVERIFY(!p.matches("DUPO", 4));
  // "MARIE" is never completed, so the match fails.
  QVERIFY(!p.matches("DUPONTMARI", 10));
  const NamePattern many(QStringLiteral("*A*A*A"));
  // Each A must be found in turn, the last one at the very end: BANANA matches.
  QVERIFY(many.matches("BANANA", 6));
  // BANAN ends in N, so the final literal A is not there.
  QVERIFY(!many.matches("BANAN", 5));
  const NamePattern empty{QString()};
  // An empty pattern matches only an empty name.
  QVERIFY(!empty.matches("A", 1));
  QVERIFY(empty.matches("", 0));
}

// Plain recursive wildcard matching on folded text, slow and obviously right.
static bool reference(QStringView p, QStringView n) {
  // An empty pattern matches only an empty name.
  if (p.isEmpty())
    return n.isEmpty();
  if (p.front() == QLatin1Char('*'))
    return reference(p.mid(1), n) || (!n.isEmpty() && reference(p, n.mid(1)));
  if (n.isEmpty())
    return false;
  // '?' takes any one QChar; every letter used below is a single UTF-16 unit, so this is one
  // character.
  if (p.front() != QLatin1Char('?') && p.front().toCaseFolded() != n.front().toCaseFolded())
    return false;
  return reference(p.mid(1), n.mid(1));
}

void TestPatientFolder::patternsAgainstReference() {
  // Small alphabets make many near misses; names beyond ASCII take the
  // other path of the matcher.
  const QString nameLetters = QStringLiteral("abAB") + QChar(0xC9) + QChar(0xE9);
  // É appears only in names, é in both, so case folding beyond ASCII is tested.
  const QString patternLetters = QStringLiteral("aAb*?") + QChar(0xE9);
  // A fixed seed makes every run draw the same pairs, so a failure can be repeated.
  quint32 seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    // The upper bits of the state are used, reduced to 0 … range-1.
    return int((seed >> 16) % quint32(range));
  };
  for (int round = 0; round < 20000; ++round) {
    QString pattern, name;
    // Patterns are 0 to 6 characters and names 0 to 7.
    for (int i = next(7); i > 0; --i)
      pattern += patternLetters.at(next(int(patternLetters.size())));
    for (int i = next(8); i > 0; --i)
      name += nameLetters.at(next(round % 2 ? int(nameLetters.size()) : 4));
    const QByteArray utf8 = name.toUtf8();
    // The matcher reads UTF-8 bytes while the reference reads the QString, so they must agree on
    // every pair.
    QVERIFY2(NamePattern(pattern).matches(utf8.constData(), size_t(utf8.size())) ==
                 reference(pattern, name),
             qPrintable(pattern + " / " + name));
  }
}

QUORVANE_GUILESS_TEST_MAIN(TestPatientFolder)
#include "test_patient_folder.moc"
