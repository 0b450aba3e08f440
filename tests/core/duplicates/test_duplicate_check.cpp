/*
 * Checks how an incoming file is matched against a patient folder by content: which file counts as
 * a copy, which date it is said to have been filed on, and how per-file checksums are remembered
 * between checks. FindDuplicateInFolder takes the folder, the incoming file and a cache folder,
 * and returns the match, if any, with its file name and filing date. The filing date comes from
 * the folder's _INDEX.INI when it lists the file, otherwise from the file's modification time.
 * FolderChecksums keeps checksums in a cache file outside the folder and recomputes only files
 * whose recorded state no longer holds.
 */
#include "core/duplicates/duplicate_check.h"
#include "core/duplicates/folder_checksums.h"
#include "test_files.h"

#include "test_main.h"
#include <QDateTime>
#include <QTemporaryDir>

#include <QTest>

namespace {

// QFileDevice::setFileTime works only on an open file, hence the ReadWrite open before it.
void setModified(const QString& path, const QDateTime& at) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(at, QFileDevice::FileModificationTime));
}

} // namespace

class TestDuplicateCheck : public QObject {
  Q_OBJECT
private slots:
  void byContent_data();
  void byContent();
  void dateFromTheIndexElseTheFile();
  void changedFileIsReadAgain();
  void checksumsAreRememberedOutsideTheFolder();
};

void TestDuplicateCheck::byContent_data() {
  QTest::addColumn<QString>("folderFile");
  QTest::addColumn<QByteArray>("folderBytes");
  QTest::addColumn<QByteArray>("incomingBytes");
  QTest::addColumn<QString>("expected"); // the file named, empty for none

  const QByteArray lab = "Résultats : hCG 1250 UI/L, le 03/03/2025";
  QByteArray otherLab = lab;
  // Only the last byte is replaced, so the sizes are equal and only a comparison of content can
  // tell the two apart.
  otherLab[otherLab.size() - 1] = '6'; // same size, one byte differs
  QTest::newRow("same bytes under another name")
      << "BILAN_LABO.PDF" << lab << lab << "BILAN_LABO.PDF";
  QTest::newRow("different bytes under the same name") << "scan.pdf" << otherLab << lab << "";
  QTest::newRow("other size") << "BILAN.PDF" << (lab + "\n") << lab << "";
  // _INDEX.INI has the same bytes as the incoming file, yet it must never be named as a match.
  QTest::newRow("the index is no document") << "_INDEX.INI" << lab << lab << "";
  // Two empty files are expected to match each other.
  QTest::newRow("empty incoming and empty file")
      << "VIDE.TXT" << QByteArray() << QByteArray() << "VIDE.TXT";
}

void TestDuplicateCheck::byContent() {
  QFETCH(QString, folderFile);
  QFETCH(QByteArray, folderBytes);
  QFETCH(QByteArray, incomingBytes);
  QFETCH(QString, expected);
  QTemporaryDir root;
  const QString folder = root.filePath("DUPONT MARIE 01-02-1985");
  WriteFile(folder + "/" + folderFile, folderBytes);
  // A second document whose content matches none of the rows, so the match must come from the
  // row's own file.
  WriteFile(folder + "/AUTRE.PDF", "un autre document de la patiente");
  const QString incoming = root.filePath("inbox/scan.pdf");
  WriteFile(incoming, incomingBytes);

  // The last argument is the cache folder, kept outside the patient folder.
  const auto match = FindDuplicateInFolder(folder, incoming, root.filePath("cache"));
  QCOMPARE(match.has_value(), !expected.isEmpty());
  if (match)
    QCOMPARE(match->fileName, expected);
}

void TestDuplicateCheck::dateFromTheIndexElseTheFile() {
  QTemporaryDir root;
  const QString folder = root.filePath("DUPONT MARIE 01-02-1985");
  WriteFile(folder + "/ECHO_T1.PDF", "echo du premier trimestre");
  WriteFile(folder + "/LABO.PDF", "bilan sanguin");
  // LABO.PDF is not listed in the index, so its filing date must come from this modification time.
  setModified(folder + "/LABO.PDF", QDateTime(QDate(2024, 11, 5), QTime(10, 0)));
  // One entry per day; the file was filed on two days, the latest counts.
  WriteFile(folder + "/_INDEX.INI", "[DOCUMENTS]\r\nTYPE_DERNIER=ECHO\r\n"
                                    "02/01/2025=ECHO_T1.PDF\r\n14/02/2025=ECHO_T1.PDF\r\n"
                                    "20/02/2025=AUTRE.PDF\r\n");
  const QString cache = root.filePath("cache");

  const QString echo = root.filePath("in/a.pdf");
  WriteFile(echo, "echo du premier trimestre");
  const auto fromIndex = FindDuplicateInFolder(folder, echo, cache);
  QVERIFY(fromIndex);
  // Of the two days ECHO_T1.PDF is listed under, the later one, 14/02/2025, is given.
  QCOMPARE(fromIndex->filedOn, QString("14/02/2025"));
  QCOMPARE(
      DuplicateMessage(*fromIndex, "DUPONT MARIE 01-02-1985"),
      QString::fromUtf8("Ce document est déjà classé le 14/02/2025 sous le nom ECHO_T1.PDF\r"
                        "dans le dossier DUPONT MARIE 01-02-1985 : le contenu est identique."));

  const QString labo = root.filePath("in/b.pdf");
  WriteFile(labo, "bilan sanguin");
  const auto fromFile = FindDuplicateInFolder(folder, labo, cache);
  QVERIFY(fromFile);
  // Worked example: the modification time set to 5 November 2024 is given as "05/11/2024" in the
  // dd/MM/yyyy form the index uses.
  QCOMPARE(fromFile->filedOn, QString("05/11/2024"));
}

// A file of the folder rewritten with other bytes of the same size is read
// again: the remembered checksum of its former content must not match.
void TestDuplicateCheck::changedFileIsReadAgain() {
  QTemporaryDir root;
  const QString folder = root.filePath("P");
  const QString cache = root.filePath("cache");
  WriteFile(folder + "/LABO.PDF", "AAAA-resultat");
  setModified(folder + "/LABO.PDF", QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
  const QString incoming = root.filePath("in/x.pdf");
  WriteFile(incoming, "AAAA-resultat");
  QVERIFY(FindDuplicateInFolder(folder, incoming, cache));

  WriteFile(folder + "/LABO.PDF", "BBBB-resultat");
  // The new content has the same size as the old; only the changed date tells the checksum cache
  // to read the file again.
  setModified(folder + "/LABO.PDF", QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
  QVERIFY(!FindDuplicateInFolder(folder, incoming, cache));

  // And the other way: the folder's file now equals a new incoming copy.
  const QString second = root.filePath("in/y.pdf");
  WriteFile(second, "BBBB-resultat");
  QVERIFY(FindDuplicateInFolder(folder, second, cache));
}

void TestDuplicateCheck::checksumsAreRememberedOutsideTheFolder() {
  QTemporaryDir root;
  const QString folder = root.filePath("P");
  const QString cache = root.filePath("cache");
  WriteFile(folder + "/A.PDF", "premier");
  WriteFile(folder + "/B.PDF", "second!");
  const QStringList names{"A.PDF", "B.PDF"};
  {
    // The block ends before later is made, so the second instance can only find the checksums
    // through the saved cache file.
    FolderChecksums first(folder, cache);
    QVERIFY(!first.checksumOf(QFileInfo(folder + "/A.PDF")).isEmpty());
    QVERIFY(!first.checksumOf(QFileInfo(folder + "/B.PDF")).isEmpty());
    // Both files were hashed because no cache file existed yet.
    QCOMPARE(first.computedCount(), 2);
    first.save(names);
  }
  QVERIFY(QFile::exists(FolderChecksums::cacheFileOf(folder, cache)));
  // Other desks reading the folder see only their documents.
  QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), names);

  FolderChecksums later(folder, cache);
  QCOMPARE(later.checksumOf(QFileInfo(folder + "/A.PDF")), Sha256OfFile(folder + "/A.PDF"));
  // A is served from the cache without being hashed again.
  QCOMPARE(later.computedCount(), 0);
  WriteFile(folder + "/B.PDF", "changé!");
  // The new date differs from the one saved with B's checksum, so B is hashed again and
  // computedCount rises to 1.
  setModified(folder + "/B.PDF", QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
  QCOMPARE(later.checksumOf(QFileInfo(folder + "/B.PDF")), Sha256OfFile(folder + "/B.PDF"));
  QCOMPARE(later.computedCount(), 1);
}

QUORVANE_GUILESS_TEST_MAIN(TestDuplicateCheck)
#include "test_duplicate_check.moc"
