#include "core/filing/filing_recovery.h"
#include "core/filing/undo_filing.h"
#include "core/settings/settings_file.h"
#include "core/system/system_files.h"
#include "filing_fixture.h"
#include "test_main.h"

#include <QProcess>
#include <QTest>

namespace {

bool sameDevice(const QString& a, const QString& b) {
  const SystemFiles::Status sa = SystemFiles::StatusOf(a);
  const SystemFiles::Status sb = SystemFiles::StatusOf(b);
  return sa.kind != SystemFiles::Kind::Missing && sb.kind != SystemFiles::Kind::Missing &&
         sa.device == sb.device;
}

// Runs the dying desk; true when it was killed at the step, as asked.
bool runUntilKilled(const QStringList& args, QByteArray* output) {
  QProcess child;
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStringLiteral(FILING_CRASH_CHILD), args);
  if (!child.waitForFinished(30000))
    return false;
  *output = child.readAll();
  return child.exitStatus() == QProcess::CrashExit && output->startsWith("killed at ");
}

// Hidden partial copies a move or a write leaves beside its target.
QStringList partialCopies(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".*.quorvane-*")}, QDir::Files | QDir::Hidden);
}

// A desk about to be killed (SIGKILL) at one step of a filing of `kind` into
// X.PDF: the practice as the filing finds it, and the run that dies there.
struct DyingDesk {
  explicit DyingDesk(const QString& kind)
      : newFolder(kind.contains("new folder")), pasted(kind.startsWith("pasted")),
        otherDisk(kind.contains("another disk")) {
    if (!newFolder)
      p.existingFolder();
    if (!hasItsDisk())
      return;
    origin = pasted ? QString()
                    : p.drop(QStringLiteral("scan.pdf"), Practice::kScan,
                             otherDisk ? shm.path() : QString());
  }

  // A document from another disk needs a second file system.
  bool hasItsDisk() const {
    return !otherDisk || (shm.isValid() && !sameDevice(shm.path(), p.data));
  }

  bool killAt(const QString& step, const QStringList& more, QByteArray* output) {
    return runUntilKilled(QStringList{p.journal.folder(), p.folder,
                                      newFolder ? "identity" : "pointed",
                                      pasted ? "--paste" : origin, "X.PDF", step} +
                              more,
                          output);
  }

  Practice p;
  QTemporaryDir shm{QStringLiteral("/dev/shm/quorvane-crash-XXXXXX")};
  const bool newFolder;
  const bool pasted;
  const bool otherDisk;
  QString origin;
  const QString target = p.folder + QStringLiteral("/X.PDF");
};

} // namespace

// A desk killed (SIGKILL) at each step of a filing or of an undo, then the
// next start: the document is in exactly one place, the index says so, and
// the journal holds nothing unfinished. The filing finished by the start can
// then be undone exactly, as any other.
class TestFilingRecovery : public QObject {
  Q_OBJECT

private slots:
  void killedWhileFiling_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("finished"); // else rolled back
    const QList<QPair<QString, QStringList>> kinds = {
        {"moved into an existing folder",
         {"Journaled", "Placed", "IndexWritten", "TimesSet", "Recorded"}},
        {"moved into a new folder", {"Journaled", "FolderMade", "Placed", "IndexWritten"}},
        {"moved from another disk", {"Journaled", "CopyPlaced", "Placed", "IndexWritten"}},
        {"moved from another disk into a new folder", {"FolderMade", "CopyPlaced", "Placed"}},
        {"pasted into an existing folder",
         {"NoteSaved", "Journaled", "Placed", "IndexWritten", "Recorded"}},
        {"pasted into a new folder", {"NoteSaved", "Journaled", "FolderMade", "Placed"}},
    };
    const QStringList rolledBack = {"NoteSaved", "Journaled", "FolderMade"};
    for (const auto& [kind, steps] : kinds)
      for (const QString& step : steps)
        QTest::addRow("%s, killed at %s", qPrintable(kind), qPrintable(step))
            << kind << step << !rolledBack.contains(step);
  }
  void killedWhileFiling() {
    QFETCH(QString, kind);
    QFETCH(QString, step);
    QFETCH(bool, finished);
    DyingDesk desk(kind);
    if (!desk.hasItsDisk())
      QSKIP("no second file system at /dev/shm");
    Practice& p = desk.p;
    const bool newFolder = desk.newFolder;
    const bool pasted = desk.pasted;
    const QString& origin = desk.origin;
    const QString& target = desk.target;
    const auto dataBefore = Tree(p.data);
    const IndexSnapshot indexBefore = ReadIndexSnapshot(p.folder);

    QByteArray output;
    QVERIFY2(desk.killAt(step, {}, &output), output.constData());

    // The next start.
    SystemClock clock;
    const RecoveryReport report = RecoverInterruptedFilings(p.journal, clock);
    QCOMPARE(p.journal.unfinished(clock.now().date()).size(), 0);
    QCOMPARE(report.isEmpty(), step == "Recorded");
    // The folder lists are told of the patient folder the start changed.
    QCOMPARE(report.folders.contains(p.folder), step != "Recorded" && step != "NoteSaved");

    // Exactly one place.
    const bool inFolder = QFileInfo::exists(target);
    QCOMPARE(inFolder, finished);
    if (pasted) {
      QCOMPARE(report.notes.size(), finished ? 0 : 1);
      QCOMPARE(finished ? ReadFile(target) : report.notes.first().rtf, Practice::kNote);
    } else {
      QCOMPARE(QFileInfo::exists(origin), !finished);
      QCOMPARE(ReadFile(finished ? target : origin), Practice::kScan);
    }
    QCOMPARE(partialCopies(p.folder), QStringList{});

    // The index matches.
    if (finished) {
      const QString day = clock.now().date().toString(QStringLiteral("dd/MM/yyyy"));
      QCOMPARE(IniReadString("DOCUMENTS", day, "absent", p.index()), QStringLiteral("X.PDF"));
      const QList<JournalFiling> filings = p.journal.filingsOfDay(clock.now().date());
      QCOMPARE(filings.size(), 1);
      QCOMPARE(filings.first().state, JournalFiling::State::Filed);
      // And the undo of the finished filing is exact.
      const UndoOutcome undo = UndoFiling(filings.first(), p.journal, clock);
      QVERIFY2(undo.undone(), qPrintable(undo.status.error()));
    } else {
      QCOMPARE(ReadIndexSnapshot(p.folder).bytes, indexBefore.bytes);
      QCOMPARE(QFileInfo::exists(p.folder), !newFolder);
    }
    QCOMPARE(Tree(p.data), dataBefore);
    if (!pasted)
      QCOMPARE(ReadFile(origin), Practice::kScan);
    // No copy of a note is left in the journal's folder once the viewer has it.
    for (const RecoveredNote& note : report.notes)
      p.journal.removeNote(note.noteId);
    QCOMPARE(QDir(p.journal.folder() + "/notes").entryList(QDir::Files), QStringList{});
  }

  void killedWhileUndoing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("undone"); // else the filing stands
    const QList<QPair<QString, QStringList>> kinds = {
        {"moved into an existing folder", {"Journaled", "DocumentBack", "IndexRestored"}},
        {"moved from another disk into a new folder",
         {"Journaled", "CopyPlaced", "DocumentBack", "IndexRestored"}},
        {"pasted into an existing folder", {"Journaled", "NoteSaved", "DocumentBack"}},
    };
    const QStringList abandoned = {"Journaled", "NoteSaved"};
    for (const auto& [kind, steps] : kinds)
      for (const QString& step : steps)
        QTest::addRow("%s, killed at %s", qPrintable(kind), qPrintable(step))
            << kind << step << !abandoned.contains(step);
  }
  void killedWhileUndoing() {
    QFETCH(QString, kind);
    QFETCH(QString, step);
    QFETCH(bool, undone);
    DyingDesk desk(kind);
    if (!desk.hasItsDisk())
      QSKIP("no second file system at /dev/shm");
    Practice& p = desk.p;
    const bool pasted = desk.pasted;
    const QString& origin = desk.origin;
    const QString& target = desk.target;
    const auto dataBefore = Tree(p.data);

    QByteArray output;
    QVERIFY2(desk.killAt(step, {"--undo"}, &output), output.constData());

    SystemClock clock;
    const RecoveryReport report = RecoverInterruptedFilings(p.journal, clock);
    QCOMPARE(p.journal.unfinished(clock.now().date()).size(), 0);
    QVERIFY(!report.isEmpty());
    const QList<JournalFiling> filings = p.journal.filingsOfDay(clock.now().date());
    QCOMPARE(filings.size(), 1);
    QCOMPARE(filings.first().state,
             undone ? JournalFiling::State::Undone : JournalFiling::State::Filed);
    QCOMPARE(QFileInfo::exists(target), !undone);
    if (undone) {
      QCOMPARE(Tree(p.data), dataBefore);
      if (pasted)
        QCOMPARE(report.notes.size() == 1 ? report.notes.first().rtf : QByteArray(),
                 Practice::kNote);
      else
        QCOMPARE(ReadFile(origin), Practice::kScan);
    } else {
      // The filing stands whole, and can still be undone.
      QCOMPARE(ReadFile(target), pasted ? Practice::kNote : Practice::kScan);
      if (!pasted)
        QVERIFY(!QFileInfo::exists(origin));
      const UndoOutcome again = UndoFiling(filings.first(), p.journal, clock);
      QVERIFY2(again.undone(), qPrintable(again.status.error()));
      QCOMPARE(Tree(p.data), dataBefore);
    }
    QCOMPARE(partialCopies(p.folder), QStringList{});
  }

  // The journal is plain lines of JSON, read back by a later start as the
  // filing left them; a line cut short by a crash is skipped.
  void journalReadBackAfterRestart() {
    Practice p;
    p.existingFolder();
    const QString document = p.drop(QStringLiteral("scan.pdf"));
    const FilingOutcome filed = FileDocument(
        p.request(FilingWay::IntoPointedFolder, DocumentSource::DroppedFile, "X.PDF", document),
        p.clock, p.journal);
    QVERIFY(filed.filed());
    const QString file = p.journal.monthFile(p.clock.now().date());
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("2024-12.jsonl"));
    QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    {
      QFile cut(file);
      QVERIFY(cut.open(QIODevice::Append));
      cut.write("{\"event\":\"filing\",\"id\":\"cut-sho");
    }

    // Another journal object on the same folder, as after a restart.
    FilingJournal restarted(p.journal.folder(), p.journal.desk());
    int unreadable = 0;
    const QList<JournalFiling> month = restarted.filingsOfMonth(p.clock.now().date(), &unreadable);
    QCOMPARE(unreadable, 1);
    QCOMPARE(month.size(), 1);
    const JournalFiling& f = month.first();
    QCOMPARE(f.id, filed.journalId);
    QCOMPARE(f.at, p.clock.now());
    QCOMPARE(f.desk.host, QStringLiteral("poste1"));
    QCOMPARE(f.desk.user, QStringLiteral("secretaire"));
    QCOMPARE(f.origin, document);
    QCOMPARE(f.originModified, Practice::kDropped);
    QCOMPARE(f.folder, p.folder);
    QCOMPARE(f.folderCreated, false);
    QCOMPARE(f.fileName, QStringLiteral("X.PDF"));
    QCOMPARE(f.identity.surname, QStringLiteral("DUPONT"));
    QCOMPARE(f.prefix, QStringLiteral("ECHO"));
    QCOMPARE(f.patient(), Practice::kFolderName);
    QCOMPARE(f.state, JournalFiling::State::Filed);
    QVERIFY(f.indexBefore.exists);
    QVERIFY(f.indexBefore.bytes.contains("03/11/2024=EARLIER.PDF"));
    QCOMPARE(f.filed, FingerprintOf(p.folder + "/X.PDF"));
    QVERIFY(UndoFiling(f, restarted, p.clock).undone());
    QCOMPARE(restarted.filingsOfDay(p.clock.now().date()).first().state,
             JournalFiling::State::Undone);
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestFilingRecovery)
#include "test_filing_recovery.moc"
