// Reads that fail now and then (a network share, a bad sector), injected by
// the open-failure shim this test is started with: a write is never built
// on a read that failed, so no file loses what it held.
#include "core/config/configuration.h"
#include "core/patients/patient_index.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "test_files.h"
#include "test_main.h"

#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

namespace {

using FailOpens = void (*)(const char*, int, int);
using FailedOpens = int (*)();

FailOpens failOpens() {
  return reinterpret_cast<FailOpens>(dlsym(RTLD_DEFAULT, "QuorvaneFailOpens"));
}

// Fails the next `fail` opens of `path` after `skip` that go through.
void FailNextOpens(const QString& path, int fail, int skip = 0) {
  failOpens()(QFile::encodeName(path).constData(), skip, fail);
}

int FailedOpensSoFar() {
  return reinterpret_cast<FailedOpens>(dlsym(RTLD_DEFAULT, "QuorvaneFailedOpens"))();
}

// An index that has seen 40 filings, one a day.
QByteArray FortyDayIndex(const QString& folder) {
  QByteArray text = "[IDENTITE]\r\nNOM=DUPONT\r\nPRENOM=MARIE\r\nDATE_NAISS=01/02/1985\r\n"
                    "[FICHIER]\r\nDATE_CREATION=02/01/2024 08:00:00\r\n"
                    "DATE_MODIF=10/02/2024 08:00:00\r\nCHEMIN=" +
                    folder.toUtf8() + "\r\n[DOCUMENTS]\r\nTYPE_DERNIER=ECHO\r\nLISTE_PREFIXES=\r\n";
  const QDate first(2024, 1, 2);
  for (int i = 0; i < 40; ++i)
    text += first.addDays(i).toString("dd/MM/yyyy").toLatin1() + "=DOC-" + QByteArray::number(i) +
            ".PDF\r\n";
  return text;
}

} // namespace

class TestFailedReads : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    QVERIFY2(failOpens(), "the test must run with the open-failure shim in LD_PRELOAD");
  }
  void cleanup() { FailNextOpens(QString(), 0); }

  // Each settings write reads the file first; when that read fails, the
  // write is refused and says so, and the file keeps every byte.
  void settingsWriteRefusedOnFailedRead_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("write a value") << "string";
    QTest::newRow("write a boolean") << "bool";
    QTest::newRow("write a date") << "date";
    QTest::newRow("delete a key") << "delete";
  }
  void settingsWriteRefusedOnFailedRead() {
    QFETCH(QString, operation);
    QTemporaryDir dir;
    const QString path = dir.filePath("Quorvane@accueil.INI");
    const QByteArray before = "[DOSSIERS]\r\nROOT=/srv/cabinet\r\nDATA=/srv/cabinet/data\r\n"
                              "[OPTIONS]\r\nSOUSDOS=1\r\n";
    WriteFile(path, before);
    auto run = [&] {
      if (operation == "string")
        return IniWriteString("OPTIONS", "NOUVEAU", "x", path);
      if (operation == "bool")
        return IniWriteBool("OPTIONS", "AUTORUN", true, path);
      if (operation == "date")
        return IniWriteDate("OPTIONS", "JOUR", QDate(2024, 12, 14), path);
      return IniDeleteKey("OPTIONS", "SOUSDOS", path);
    };
    FailNextOpens(path, 1);
    const Result refused = run();
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error(), "Impossible d'écrire dans " + path +
                                  "\rle fichier n'a pas pu être lu (erreur d'entrée-sortie sur le "
                                  "disque) : il est laissé tel quel.");
    QCOMPARE(ReadFile(path), before);

    // Once the file reads again, the same write goes through and keeps the rest.
    QVERIFY(run().ok());
    QCOMPARE(IniReadString("DOSSIERS", "DATA", "?", path), QStringLiteral("/srv/cabinet/data"));
  }

  // The index of a folder with 40 filings, saved 30 times while every other
  // read of it fails: every failed read leaves it as it was, every save
  // that could read it adds its day, and none of the 40 is ever lost.
  void indexKeepsEveryEntryThroughFailedReads() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("DUPONT MARIE 01-02-1985");
    QVERIFY(QDir().mkpath(folder));
    const QString index = PatientIndexPath(folder);
    WriteFile(index, FortyDayIndex(folder));
    AppState state;
    state.target.pointAt(dir.path(), "DUPONT MARIE 01-02-1985");
    state.document.prefix = "BILAN";
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 0, 0)));
    const int failedBefore = FailedOpensSoFar();
    int refused = 0;
    int kept = 0;
    for (int save = 0; save < 30; ++save) {
      state.document.newName = QStringLiteral("NOUVEAU-%1.PDF").arg(save);
      const QByteArray before = ReadFile(index);
      const bool inject = save % 2 == 0;
      if (inject)
        FailNextOpens(index, 1);
      const IndexSaveOutcome out =
          SavePatientIndex(state, {"DUPONT", "MARIE", "01/02/1985"}, clock);
      if (inject) {
        QVERIFY(!out.status.ok());
        QVERIFY2(out.status.error().startsWith("Impossible d'écrire dans " + index +
                                               "\rle fichier n'a pas pu être lu"),
                 qPrintable(out.status.error()));
        QCOMPARE(ReadFile(index), before);
        ++refused;
      } else {
        QVERIFY2(out.status.ok(), qPrintable(out.status.error()));
      }
      const QList<QPair<QString, QString>> days = IniReadSection("DOCUMENTS", index);
      int earlier = 0;
      for (const auto& [key, value] : days)
        earlier += value.startsWith("DOC-") ? 1 : 0;
      QCOMPARE(earlier, 40);
      kept += earlier == 40 ? 1 : 0;
      clock.advanceSeconds(24 * 3600);
    }
    QCOMPARE(FailedOpensSoFar() - failedBefore, refused);
    QCOMPARE(IniReadString("FICHIER", "DATE_CREATION", "?", index),
             QStringLiteral("02/01/2024 08:00:00"));
    QCOMPARE(IniReadSection("DOCUMENTS", index).size(), 2 + 40 + 15);
    qInfo("%d failed reads injected, index intact after each of the %d saves", refused, kept);
  }

  // The per-user settings file that cannot be read at the start: the
  // folders stay unknown rather than defaults, and nothing is saved over the
  // file, not even once it reads again.
  void settingsUnreadableAtStart() {
    QTemporaryDir home;
    const QString ini = UserIniPath();
    const QByteArray root = home.path().toUtf8();
    const QByteArray before = "[DOSSIERS]\r\nROOT=" + root + "\r\nDATA=" + root +
                              "/data\r\nCONF=" + root + "/conf\r\nHELP=" + root + "/help\r\n";
    WriteFile(ini, before);
    AppState state;
    FailNextOpens(ini, 1);
    const Result loaded = LoadConfiguration(state);
    QVERIFY(!loaded.ok());
    QVERIFY2(loaded.error().startsWith("Le fichier de configuration " + ini +
                                       " n'a pas pu être lu : erreur d'entrée-sortie"),
             qPrintable(loaded.error()));
    QVERIFY(state.folders.data.isEmpty());
    QVERIFY(!QFileInfo::exists(home.path() + "/data"));
    QVERIFY(!SaveConfiguration(state).ok());
    QCOMPARE(ReadFile(ini), before);

    QVERIFY(LoadConfiguration(state).ok());
    QCOMPARE(state.folders.data, home.path() + "/data");
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestFailedReads)
#include "test_failed_reads.moc"
