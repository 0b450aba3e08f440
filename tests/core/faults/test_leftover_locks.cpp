// Locks left on a patient folder by a crash: empty, unreadable, or held by a
// process of another desk that died. A filing never waits long on them, and
// the entry it could not write is kept and completed later.
#include "core/patients/index_lock.h"
#include "core/patients/patient_index.h"
#include "core/patients/pending_index_entries.h"
#include "core/settings/settings_file.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

const IdentityFields kMarie{"DUPONT", "MARIE", "01/02/1985"};

// The child started in its own host name: takes the folder's index lock,
// says so, and waits to be killed with the lock still on the disk.
int HoldIndexLock(const QString& folder) {
  QLockFile lock(IndexLock::lockPath(folder));
  if (!lock.tryLock(5000))
    return 2;
  std::fputs("locked\n", stdout);
  std::fflush(stdout);
  for (;;)
    pause();
}

} // namespace

class TestLeftoverLocks : public QObject {
  Q_OBJECT

private slots:
  // What a crash can leave in place of the lock, and how soon it gives way.
  void leftoverLock_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("givesWay");
    const QByteArray otherDesk = "4242\nquorvane\nautre-poste\n0123456789abcdef\n";
    QTest::newRow("empty lock file") << QByteArray() << 0 << true;
    QTest::newRow("unreadable bytes") << QByteArray("\x00\x17\xFF garbage", 12) << 0 << true;
    QTest::newRow("cut before the host") << QByteArray("12") << 0 << true;
    QTest::newRow("another desk, just now") << otherDesk << 0 << false;
    QTest::newRow("another desk, a minute ago") << otherDesk << 60 << true;
  }
  void leftoverLock() {
    QFETCH(QByteArray, content);
    QFETCH(int, age);
    QFETCH(bool, givesWay);
    QTemporaryDir dir;
    const QString lockPath = IndexLock::lockPath(dir.path());
    WriteFile(lockPath, content);
    QVERIFY(AgeFile(lockPath, age));
    AppState state;
    state.target.pointAt(QFileInfo(dir.path()).path(), QFileInfo(dir.path()).fileName());
    state.document.newName = "ECHO.PDF";
    ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
    const IndexSaveOutcome out = SavePatientIndex(state, kMarie, clock);
    QCOMPARE(out.status.ok(), givesWay);
    QCOMPARE(out.lockBusy, !givesWay);
    QCOMPARE(IniReadString("DOCUMENTS", "14/12/2024", "", PatientIndexPath(dir.path())),
             givesWay ? QStringLiteral("ECHO.PDF") : QString());
    if (givesWay)
      QVERIFY(!QFileInfo::exists(lockPath)); // taken, then let go
    else
      QVERIFY2(out.status.error().contains("autre poste"), qPrintable(out.status.error()));
    QCOMPARE(out.entry.entry.documentName, QStringLiteral("ECHO.PDF"));
  }

  // A real second desk: a process with a host name and a machine-id of its
  // own takes the lock and is killed holding it. The filing's entry is kept, and written once
  // the dead desk's lock has gone stale.
  void crashedDeskOnAnotherHost() {
    if (geteuid() != 0 || QStandardPaths::findExecutable("unshare").isEmpty())
      QSKIP("a host name of its own needs root and unshare");
    QTemporaryDir dir;
    QTemporaryDir config;
    const QString folder = dir.filePath("DUPONT MARIE 01-02-1985");
    QVERIFY(QDir().mkpath(folder));
    QProcess desk;
    desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Qt tells a desk by its host name and its machine-id (D-Bus's copy
    // first, then the system's): the child gets both of its own.
    const QString machineId = config.filePath("machine-id");
    WriteFile(machineId, "0123456789abcdef0123456789abcdef\n");
    desk.start("unshare",
               {"--uts", "--mount", "sh", "-c",
                "hostname autre-poste && for id in /var/lib/dbus/machine-id /etc/machine-id; do "
                "[ -e \"$id\" ] && { mount --bind \"$1\" \"$id\" || exit 1; }; done; "
                "exec \"$0\" --hold-index-lock \"$2\"",
                QCoreApplication::applicationFilePath(), machineId, folder});
    QVERIFY(desk.waitForStarted(10000));
    QVERIFY(desk.waitForReadyRead(20000));
    if (!desk.readAll().startsWith("locked"))
      QSKIP("unshare could not give the child a host name of its own here");
    desk.kill(); // a crash: the lock stays behind
    QVERIFY(desk.waitForFinished(10000));
    const QString lockPath = IndexLock::lockPath(folder);
    QVERIFY(QFileInfo::exists(lockPath));
    QVERIFY(ReadFile(lockPath).contains("\nautre-poste\n"));

    AppState state;
    state.target.pointAt(dir.path(), "DUPONT MARIE 01-02-1985");
    state.document.prefix = "ECHO";
    state.document.newName = "ECHO.PDF";
    ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
    const IndexSaveOutcome out = SavePatientIndex(state, kMarie, clock);
    QVERIFY(out.lockBusy);
    QVERIFY(!QFileInfo::exists(PatientIndexPath(folder)));
    PendingIndexEntries pending(config.filePath("Quorvane@accueil.INI"));
    QVERIFY(pending.add(out.entry).ok());

    // Still within the other desk's stale time: kept.
    PendingIndexEntries::Completion done = pending.complete();
    QVERIFY(done.status.ok());
    QCOMPARE(done.stillPending, 1);
    QVERIFY(!pending.isEmpty());

    // At the next start, the lock is older than its stale time.
    QVERIFY(AgeFile(lockPath, IndexLock::StaleLockMs / 1000 + 5));
    done = PendingIndexEntries(config.filePath("Quorvane@accueil.INI")).complete();
    QVERIFY2(done.status.ok(), qPrintable(done.status.error()));
    QCOMPARE(done.written.size(), 1);
    QCOMPARE(done.stillPending, 0);
    QVERIFY(pending.isEmpty());
    const QString index = PatientIndexPath(folder);
    QCOMPARE(IniReadString("DOCUMENTS", "14/12/2024", "", index), QStringLiteral("ECHO.PDF"));
    QCOMPARE(IniReadString("FICHIER", "DATE_MODIF", "", index),
             QStringLiteral("14/12/2024 09:05:03"));
    QCOMPARE(IniReadString("IDENTITE", "NOM", "", index), QStringLiteral("DUPONT"));
  }

  // An entry completed late goes in as of its own time: what the index got
  // since is never replaced by something older.
  void lateEntryNeverReplacesNewer_data() {
    QTest::addColumn<QString>("indexModified");
    QTest::addColumn<QString>("sameDay");
    QTest::addColumn<QString>("expectedDay");
    QTest::addColumn<QString>("expectedType");
    QTest::newRow("index untouched since") << "13/12/2024 18:00:00"
                                           << ""
                                           << "KEPT.PDF"
                                           << "ECHO";
    QTest::newRow("index written since, day free") << "15/12/2024 10:00:00"
                                                   << ""
                                                   << "KEPT.PDF"
                                                   << "BILAN";
    QTest::newRow("index written since, day taken") << "14/12/2024 17:00:00"
                                                    << "LATER.PDF"
                                                    << "LATER.PDF"
                                                    << "BILAN";
  }
  void lateEntryNeverReplacesNewer() {
    QFETCH(QString, indexModified);
    QFETCH(QString, sameDay);
    QFETCH(QString, expectedDay);
    QFETCH(QString, expectedType);
    QTemporaryDir dir;
    QByteArray text =
        "[IDENTITE]\r\nNOM=DUPONT\r\n[FICHIER]\r\nDATE_CREATION=01/01/2024 08:00:00\r\n"
        "DATE_MODIF=" +
        indexModified.toLatin1() + "\r\n[DOCUMENTS]\r\nTYPE_DERNIER=BILAN\r\n";
    if (!sameDay.isEmpty())
      text += "14/12/2024=" + sameDay.toLatin1() + "\r\n";
    WriteFile(PatientIndexPath(dir.path()), text);
    const DatedIndexEntry kept{dir.path(), IndexEntry{kMarie, "ECHO", "KEPT.PDF"},
                               QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3))};
    QVERIFY(WriteIndexEntry(kept, IndexWriteMode::Late).status.ok());
    const QString index = PatientIndexPath(dir.path());
    QCOMPARE(IniReadString("DOCUMENTS", "14/12/2024", "", index), expectedDay);
    QCOMPARE(IniReadString("DOCUMENTS", "TYPE_DERNIER", "", index), expectedType);
    QCOMPARE(IniReadString("FICHIER", "DATE_CREATION", "", index),
             QStringLiteral("01/01/2024 08:00:00"));
  }

  // A kept entry whose folder went with its data folder (a share down)
  // waits; one whose folder is gone from a data folder still there is let go.
  void entryOfAVanishedFolder() {
    QTemporaryDir data;
    QTemporaryDir config;
    PendingIndexEntries pending(config.filePath("Quorvane@accueil.INI"));
    const QDateTime at(QDate(2024, 12, 14), QTime(9, 5, 3));
    QVERIFY(pending.add({data.filePath("share/DUPONT"), IndexEntry{kMarie, "", "A.PDF"}, at}).ok());
    QVERIFY(pending.add({data.filePath("GONE"), IndexEntry{kMarie, "", "B.PDF"}, at}).ok());
    const PendingIndexEntries::Completion done = pending.complete();
    QVERIFY(done.status.ok());
    QCOMPARE(done.stillPending, 1);
    QList<DatedIndexEntry> left;
    QVERIFY(pending.load(left).ok());
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().entry.documentName, QStringLiteral("A.PDF"));
    QCOMPARE(left.first().at, at);
    QCOMPARE(left.first().entry.identity.firstName, QStringLiteral("MARIE"));
  }
};

int main(int argc, char** argv) {
  if (argc == 3 && qstrcmp(argv[1], "--hold-index-lock") == 0) {
    QCoreApplication app(argc, argv);
    return HoldIndexLock(QString::fromLocal8Bit(argv[2]));
  }
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication app(argc, argv);
  TestLeftoverLocks test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_leftover_locks.moc"
