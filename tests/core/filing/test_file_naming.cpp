/*
 * Checks the file-naming helpers against fixed inputs: three timestamp formats, proposing a name
 * from stem, prefix and extension, cleaning that name, joining it to a folder, and refusing bad
 * names. Each data-driven slot reads the rows of its _data table through QFETCH and QTEST.
 * workedExamples chains DefaultNamePieces, ProposeFileName and CleanFileName in that order, the
 * path a document name takes to disk. Every stamp comes from the fixed kAt, so no expected string
 * depends on the clock.
 */
#include "core/filing/file_naming.h"

#include "test_main.h"

#include <QTest>

class TestFileNaming : public QObject {
  Q_OBJECT

private slots:
  void stamps();
  void workedExamples_data();
  void workedExamples();
  void proposal_data();
  void proposal();
  void cleaning_data();
  void cleaning();
  void target();
  void refusals_data();
  void refusals();
};

// One fixed instant keeps every stamp repeatable. The "no name" row expects 2010-03-15-145508,
// which is DialogStamp(kAt) with its underscores turned into hyphens by the stem rule.
static const QDateTime kAt(QDate(2010, 3, 15), QTime(14, 55, 8));

void TestFileNaming::stamps() {
  QCOMPARE(PasteStamp(kAt), QStringLiteral("2010-03-15_14-55-08"));
  QCOMPARE(DialogStamp(kAt), QStringLiteral("2010_03_15-145508"));
  QCOMPARE(PickerStamp(kAt), QStringLiteral("2010_03_15_14_55_08"));
  // Single-digit hour, minute and second must be zero-padded: 3:04:05 gives 030405.
  const QDateTime morning(QDate(2024, 1, 2), QTime(3, 4, 5));
  QCOMPARE(DialogStamp(morning), QStringLiteral("2024_01_02-030405"));
}

// From the document's pieces to the name on disk: rules A, B and C in turn.
void TestFileNaming::workedExamples_data() {
  QTest::addColumn<QString>("docName");
  QTest::addColumn<QString>("docExt");
  QTest::addColumn<QString>("prefix");
  QTest::addColumn<QString>("proposed");
  QTest::addColumn<QString>("cleaned");
  // SCAN_0001 has its underscore made a hyphen, and echo is upper-cased and joined with an
  // underscore. Cleaning then changes nothing.
  QTest::newRow("scan") << "SCAN_0001"
                        << ".PDF"
                        << "echo"
                        << "SCAN-0001_ECHO.PDF"
                        << "SCAN-0001_ECHO.PDF";
  // The proposal keeps TEMP0003, but cleaning removes the upper-case TEMP and leaves 0003.PDF.
  QTest::newRow("TEMP file") << "TEMP0003"
                             << ".PDF"
                             << ""
                             << "TEMP0003.PDF"
                             << "0003.PDF";
  // The hyphens of a paste stamp stay, and its one underscore becomes a hyphen before the prefix
  // is joined.
  QTest::newRow("pasted text") << "2010-03-15_14-55-08"
                               << ".RTF"
                               << "bilan"
                               << "2010-03-15-14-55-08_BILAN.RTF"
                               << "2010-03-15-14-55-08_BILAN.RTF";
  // An empty extension gets .RTF.
  QTest::newRow("no extension") << "README"
                                << ""
                                << ""
                                << "README.RTF"
                                << "README.RTF";
  QTest::newRow("no name") << ""
                           << ".PDF"
                           << ""
                           << "2010-03-15-145508.PDF"
                           << "2010-03-15-145508.PDF";
  // The prefix is upper-cased to _TEMP_ and joined, giving DOC__TEMP_.PDF. Removing TEMP leaves
  // three underscores, which cleaning collapses to one: DOC_.PDF.
  QTest::newRow("prefix _temp_") << "DOC"
                                 << ".PDF"
                                 << "_temp_"
                                 << "DOC__TEMP_.PDF"
                                 << "DOC_.PDF";
}

void TestFileNaming::workedExamples() {
  QFETCH(QString, docName);
  QFETCH(QString, docExt);
  QFETCH(QString, prefix);
  // The third argument comes back unchanged as pieces.prefix. The proposal uses the row's prefix
  // instead.
  const NamePieces pieces = DefaultNamePieces(docName, docExt, QStringLiteral("KEPT"), kAt);
  QCOMPARE(pieces.prefix, QStringLiteral("KEPT"));
  const ProposedName p = ProposeFileName(pieces.stem, prefix, pieces.extension);
  QTEST(p.name, "proposed");
  QTEST(CleanFileName(p.name), "cleaned");
}

void TestFileNaming::proposal_data() {
  QTest::addColumn<QString>("stem");
  QTest::addColumn<QString>("prefix");
  QTest::addColumn<QString>("ext");
  QTest::addColumn<QString>("newStem");
  QTest::addColumn<QString>("newPrefix");
  QTest::addColumn<QString>("name");
  QTest::newRow("underscores in the stem") << "A_B_C"
                                           << ""
                                           << ".PDF"
                                           << "A-B-C"
                                           << ""
                                           << "A-B-C.PDF";
  // Only a to z are upper-cased, so é stays lower-case.
  QTest::newRow("only a-z upper-cased")
      << "X" << QStringLiteral("échographie") << ".PDF"
      << "X" << QStringLiteral("éCHOGRAPHIE") << QStringLiteral("X_éCHOGRAPHIE.PDF");
  // A prefix of spaces counts as present, so it still gets the joining underscore.
  QTest::newRow("prefix of spaces is not empty") << "X"
                                                 << "  "
                                                 << ".PDF"
                                                 << "X"
                                                 << "  "
                                                 << "X_  .PDF";
  // No dot is added to an extension that lacks one.
  QTest::newRow("extension without a dot") << "X"
                                           << "echo"
                                           << "PDF"
                                           << "X"
                                           << "ECHO"
                                           << "X_ECHOPDF";
  QTest::newRow("extension case kept") << "X"
                                       << ""
                                       << ".pdf"
                                       << "X"
                                       << ""
                                       << "X.pdf";
  // Spaces in the stem and the extension are kept as given.
  QTest::newRow("nothing trimmed") << " X "
                                   << ""
                                   << " .PDF"
                                   << " X "
                                   << ""
                                   << " X  .PDF";
}

void TestFileNaming::proposal() {
  QFETCH(QString, stem);
  QFETCH(QString, prefix);
  QFETCH(QString, ext);
  const ProposedName p = ProposeFileName(stem, prefix, ext);
  QTEST(p.stem, "newStem");
  QTEST(p.prefix, "newPrefix");
  QTEST(p.name, "name");
}

void TestFileNaming::cleaning_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("cleaned");
  // Only upper-case TEMP is removed.
  QTest::newRow("lower-case temp kept") << "temp_X.PDF"
                                        << "temp_X.PDF";
  // TEMP is removed even from the extension, which leaves the dot.
  QTest::newRow("TEMP extension") << "X.TEMP"
                                  << "X.";
  // Three or four underscores become one, while five leave two.
  QTest::newRow("three underscores") << "DOC___X.PDF"
                                     << "DOC_X.PDF";
  QTest::newRow("four underscores") << "DOC____X.PDF"
                                    << "DOC_X.PDF";
  QTest::newRow("five underscores") << "DOC_____X.PDF"
                                    << "DOC__X.PDF";
  // Here the two underscores left around the removed TEMP end as one.
  QTest::newRow("TEMP removal joins underscores") << "A_TEMP_B.PDF"
                                                  << "A_B.PDF";
  // Removal happens once: taking TEMP out of TETEMPMP forms a new TEMP, and that one stays.
  QTest::newRow("TETEMPMP removed once") << "TETEMPMP.PDF"
                                         << "TEMP.PDF";
}

void TestFileNaming::cleaning() {
  QFETCH(QString, name);
  QTEST(CleanFileName(name), "cleaned");
}

void TestFileNaming::target() {
  // The folder and the name are joined with one slash.
  QCOMPARE(TargetPath("/d/DUPONT", "X.PDF"), QStringLiteral("/d/DUPONT/X.PDF"));
}

void TestFileNaming::refusals_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("message");
  // Every row must be refused with exactly this text. Its two sentences are separated by \r.
  QTest::newRow("empty") << ""
                         << "Le nom du fichier est vide.\rSaisissez un nom.";
  QTest::newRow("dot") << "."
                       << "Le nom du fichier « . » n'est pas valide.\rSaisissez un autre nom.";
  QTest::newRow("dot-dot") << ".."
                           << "Le nom du fichier « .. » n'est pas valide.\r"
                              "Saisissez un autre nom.";
  QTest::newRow("path") << "../../X.PDF"
                        << "Le nom du fichier ne doit pas contenir le caractère "
                           "« / ».\rSaisissez un simple nom de fichier.";
  QTest::newRow("NUL") << QStringLiteral("X") + QChar(0) + QStringLiteral(".PDF")
                       << "Le nom du fichier contient un caractère invalide.\r"
                          "Saisissez un autre nom.";
}

void TestFileNaming::refusals() {
  QFETCH(QString, name);
  const Result r = CheckFileName(name);
  QVERIFY(!r.ok());
  QTEST(r.error(), "message");
  // These run for every row: a name merely starting with dots, or holding TEMP, must still pass
  // the check.
  QVERIFY(CheckFileName("..X.PDF").ok());
  QVERIFY(CheckFileName("TEMP0003.PDF").ok());
}

QUORVANE_GUILESS_TEST_MAIN(TestFileNaming)
#include "test_file_naming.moc"
