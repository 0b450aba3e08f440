// A disk that fills up in the middle of a save, made with the file-size
// limit: every file the program writes keeps its old bytes, the failure is
// reported, and no half-written temporary is left beside it.
#include "core/files/safe_write.h"
#include "core/lists/list_files.h"
#include "core/patients/patient_index.h"
#include "core/patients/pending_index_entries.h"
#include "core/settings/settings_file.h"
#include "file_size_limit.h"
#include "test_files.h"
#include "test_main.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr rlim_t kRoomLeft = 600;

// Lines of a list of correspondents, 1,200 bytes with their CR LF.
QStringList Doctors(int count) {
  // Each number is padded to three digits, so i = 7 gives "Dr MARTIN-007 Gynécologue Lyon" and
  // every line has the same length.
  QStringList lines;
  for (int i = 0; i < count; ++i)
    lines << QStringLiteral("Dr MARTIN-%1 Gynécologue Lyon").arg(i, 3, 10, QLatin1Char('0'));
  return lines;
}

// Converts with toLatin1, so "é" takes one byte, and puts CR LF after every line, the last one
// included.
QByteArray Lines(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines)
    bytes += line.toLatin1() + "\r\n";
  return bytes;
}

} // namespace

class TestFullDisk : public QObject {
  Q_OBJECT

private slots:
  void everyWriterKeepsTheOldFile_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("choice list") << "list"
                                 << "DOCTEURS.TXT";
    QTest::newRow("settings file") << "settings"
                                   << "Quorvane@accueil.INI";
    QTest::newRow("patient index") << "index"
                                   << "_INDEX.INI";
    QTest::newRow("index entries kept for later") << "pending"
                                                  << "Quorvane@accueil.index-en-attente.json";
  }
  void everyWriterKeepsTheOldFile() {
    QFETCH(QString, writer);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QByteArray before;
    if (writer == "pending") {
      PendingIndexEntries pending(dir.filePath("Quorvane@accueil.INI"));
      QCOMPARE(pending.path(), path);
      for (int i = 0; i < 4; ++i)
        QVERIFY(pending
                    .add({dir.path(),
                          IndexEntry{{"DUPONT", "MARIE", "01/02/1985"},
                                     "ECHO",
                                     QStringLiteral("COMPTE RENDU %1.PDF").arg(i)},
                          QDateTime::currentDateTime()})
                    .ok());
      before = ReadFile(path);
    } else if (writer == "index") {
      // 35 correspondent lines with spaces turned into '=' so that each one reads as a key=value
      // line under [DOCUMENTS].
      before = "[IDENTITE]\r\nNOM=DUPONT\r\n[DOCUMENTS]\r\n" + Lines(Doctors(35)).replace(' ', '=');
      WriteFile(path, before);
    } else {
      before = (writer == "settings" ? "[LISTE]\r\n" : "") + Lines(Doctors(40));
      WriteFile(path, before);
    }
    // If the old file fitted under the limit, the rewrite could succeed and the failure path would
    // go untested.
    QVERIFY(before.size() > qsizetype(kRoomLeft));

    Result written = Result::success();
    {
      // The limit lives only inside this block, so the reads and folder listing below run without
      // it.
      FileSizeLimit limit(kRoomLeft);
      QVERIFY(limit.ok());
      if (writer == "list") {
        // 44 lines, more than the 40 already there, so the new content is also too big to fit.
        written = SaveListFile(dir.path(), fileName, Doctors(44));
      } else if (writer == "settings") {
        written = IniWriteString("LISTE", "NOUVEAU", "Dr PETIT", path);
      } else if (writer == "index") {
        AppState state;
        state.target.pointAt(QFileInfo(dir.path()).path(), QFileInfo(dir.path()).fileName());
        state.document.newName = "ECHO.PDF";
        // A fixed clock keeps the date the index entry is filed under the same on every run.
        ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
        written = SavePatientIndex(state, {"DUPONT", "MARIE", "01/02/1985"}, clock).status;
      } else {
        PendingIndexEntries pending(dir.filePath("Quorvane@accueil.INI"));
        written = pending.add({dir.path(), IndexEntry{{"DUPONT", "", ""}, "", "X.PDF"},
                               QDateTime::currentDateTime()});
      }
    }
    QVERIFY(!written.ok());
    QVERIFY2(written.error().contains(path), qPrintable(written.error()));
    QVERIFY2(written.error().contains("le disque est plein"), qPrintable(written.error()));
    QCOMPARE(ReadFile(path), before);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // filter matches substrings, so any sibling named after the file plus a dot, hidden or not,
    // counts as a leftover; the file itself has no trailing dot and does not match.
    QVERIFY2(left.filter(fileName + ".").isEmpty(), qPrintable(left.join(", ")));
  }

  // A pasted note that does not fit leaves no file at all, under its name or
  // a hidden one.
  void noteThatDoesNotFitLeavesNothing() {
    // 2000 bytes against a 600-byte limit, for a file that does not exist yet.
    QTemporaryDir dir;
    const QString path = dir.filePath("2024-12-14 NOTE.RTF");
    Result written = Result::success();
    {
      FileSizeLimit limit(kRoomLeft);
      QVERIFY(limit.ok());
      written = WriteNewFileSafely(path, QByteArray(2000, 'x'));
    }
    QVERIFY(!written.ok());
    QVERIFY2(written.error().contains(path), qPrintable(written.error()));
    QVERIFY(QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());

    // With room, it is written whole, and never over a file of its name.
    QVERIFY(WriteNewFileSafely(path, "{\\rtf1 note}").ok());
    QCOMPARE(ReadFile(path), QByteArray("{\\rtf1 note}"));
    // A second write to an existing name must fail and leave the first content in place.
    QVERIFY(!WriteNewFileSafely(path, "autre").ok());
    QCOMPARE(ReadFile(path), QByteArray("{\\rtf1 note}"));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestFullDisk)
#include "test_full_disk.moc"
