/*
 * Files a document with FileDocument and then takes it back with UndoFiling, using real folders
 * built by the Practice fixture. Snapshots taken with Tree before the filing are compared with the
 * same trees after the undo. The journal ties the two halves together: FileDocument records a
 * filing in it, LastUndoableFiling and onlyFiling read it back by day, and UndoFiling both reads
 * the entry and marks it Undone. The clock passed to each call decides the day a filing belongs
 * to, so tests advance it or make a second one to place filings in time. Refused undos must leave
 * everything under the fixture root unchanged.
 */
#include "core/filing/undo_filing.h"
#include "core/settings/settings_file.h"
#include "filing_fixture.h"
#include "test_main.h"

#include <QLockFile>
#include <QTest>

#include <sys/stat.h>

// Registering both enums as metatypes lets QTest::addColumn and QFETCH carry them as data-table
// columns.
Q_DECLARE_METATYPE(FilingWay)
Q_DECLARE_METATYPE(DocumentSource)

namespace {

// Compares the st_dev of both paths via POSIX stat; the result is false when either stat fails,
// which the caller treats the same as different devices.
bool sameDevice(const QString& a, const QString& b) {
  struct stat sa, sb;
  // The && chain reads st_dev only after both calls succeeded, so neither struct is read
  // uninitialised.
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
         ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// Returns the last entry the journal lists for the clock's current day, or a default JournalFiling
// when the day has none; tests that file a single document that day use it as that filing.
JournalFiling onlyFiling(const Practice& p) {
  const QList<JournalFiling> all = p.journal.filingsOfDay(p.clock.now().date());
  return all.isEmpty() ? JournalFiling() : all.last();
}

} // namespace

// Taking a filing back: the document where it came from, the index as it
// was or without this filing's entry, a folder the filing made removed; and
// every case where the undo is refused with its reason and nothing changes.
class TestUndoFiling : public QObject {
  Q_OBJECT

private slots:
  // Each row crosses a filing way and a source with three conditions: whether the target folder
  // exists beforehand, whether the dropped document sits under /dev/shm on another device, and
  // whether it was dropped inside the target folder under its final name.
  void undoesExactly_data() {
    QTest::addColumn<FilingWay>("way");
    QTest::addColumn<DocumentSource>("source");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("acrossFileSystems");
    QTest::addColumn<bool>("alreadyInFolder");
    const auto pointed = FilingWay::IntoPointedFolder;
    const auto identity = FilingWay::IntoIdentityFolder;
    const auto dropped = DocumentSource::DroppedFile;
    const auto pasted = DocumentSource::PastedText;
    QTest::newRow("moved into an existing folder") << pointed << dropped << true << false << false;
    QTest::newRow("moved into a folder it made") << identity << dropped << false << false << false;
    QTest::newRow("pasted into an existing folder") << pointed << pasted << true << false << false;
    QTest::newRow("pasted into a folder it made") << identity << pasted << false << false << false;
    // Only dropped rows cross devices, since a paste has no file to move.
    QTest::newRow("moved from another file system") << pointed << dropped << true << true << false;
    QTest::newRow("made a folder, from another file system")
        << identity << dropped << false << true << false;
    // Needs folderExists true, because the document is dropped into p.folder itself.
    QTest::newRow("the document was already in its folder")
        << pointed << dropped << true << false << true;
  }
  void undoesExactly() {
    QFETCH(FilingWay, way);
    QFETCH(DocumentSource, source);
    QFETCH(bool, folderExists);
    QFETCH(bool, acrossFileSystems);
    QFETCH(bool, alreadyInFolder);
    Practice p;
    if (folderExists)
      p.existingFolder();
    // Created in every row but used only when acrossFileSystems is set; it is removed with its
    // contents when the test ends.
    QTemporaryDir shm(QStringLiteral("/dev/shm/quorvane-undo-XXXXXX"));
    // Skips both when /dev/shm cannot be used and when it shares the data folder's device, since
    // the row would then not cross a device boundary.
    if (acrossFileSystems && (!shm.isValid() || sameDevice(shm.path(), p.data)))
      QSKIP("no second file system at /dev/shm");
    // A pasted document has no file: document stays empty and FileDocument gets an empty path.
    const bool pasted = source == DocumentSource::PastedText;
    QString document;
    if (alreadyInFolder)
      document = p.drop(QStringLiteral("X.PDF"), Practice::kScan, p.folder);
    else if (!pasted)
      document = p.drop(QStringLiteral("scan.pdf"), Practice::kScan,
                        acrossFileSystems ? shm.path() : QString());
    // These snapshots are the reference the undo must reproduce; the inbox one follows the
    // document to /dev/shm in the cross-device rows.
    const auto dataBefore = Tree(p.data);
    const auto inboxBefore = Tree(acrossFileSystems ? shm.path() : p.inbox);

    const FilingOutcome filed =
        FileDocument(p.request(way, source, QStringLiteral("X.PDF"), document), p.clock, p.journal);
    QVERIFY(filed.filed());
    // Proves the filing changed the data folder, so the later equality cannot hold trivially.
    QVERIFY(Tree(p.data) != dataBefore);

    // Gives the undo a later time than the filing.
    p.clock.advanceSeconds(60);
    JournalFiling last;
    // LastUndoableFiling must offer exactly this filing, matched by its journal id.
    QVERIFY(LastUndoableFiling(p.journal, p.clock.now().date(), &last));
    QCOMPARE(last.id, filed.journalId);
    const UndoOutcome out = UndoFiling(last, p.journal, p.clock);

    // QVERIFY2 prints the refusal text when the undo fails.
    QVERIFY2(out.undone(), qPrintable(out.status.error()));
    // Byte for byte: the data folder as before the filing (index included,
    // a folder the filing made gone), the document back where it was.
    QCOMPARE(Tree(p.data), dataBefore);
    QCOMPARE(Tree(acrossFileSystems ? shm.path() : p.inbox), inboxBefore);
    if (!pasted) {
      // Both the contents and the modification time of the dropped file come back to the fixture's
      // values.
      QCOMPARE(ReadFile(document), Practice::kScan);
      QCOMPARE(QFileInfo(document).lastModified(), Practice::kDropped);
    } else {
      // With no file to restore, the undo returns the pasted note and the filing's recorded time
      // instead.
      QCOMPARE(out.pastedNote, Practice::kNote);
      QCOMPARE(out.pastedAt, last.at);
    }
    // Restoring the file alone would still leave the folder's own modification time bumped by the
    // removal; this catches that for an existing folder the document was not dropped into.
    if (folderExists && !alreadyInFolder)
      QCOMPARE(QFileInfo(p.folder).lastModified(), Practice::kFolderTime);
    QVERIFY(!out.summary.isEmpty());

    // The journal says so, and the same filing cannot be undone twice.
    QCOMPARE(onlyFiling(p).state, JournalFiling::State::Undone);
    QVERIFY(!LastUndoableFiling(p.journal, p.clock.now().date(), nullptr));
    // A second undo of the same entry is refused with the already-undone message and leaves the
    // data tree as the first undo left it.
    const UndoOutcome again = UndoFiling(last, p.journal, p.clock);
    QVERIFY(!again.undone());
    QVERIFY2(again.status.error().contains("a déjà été annulé"), qPrintable(again.status.error()));
    QCOMPARE(Tree(p.data), dataBefore);
    // After the undo the journal's notes folder holds no file, for pasted and dropped rows alike.
    QCOMPARE(QDir(p.journal.folder() + "/notes").entryList(QDir::Files), QStringList{});
  }

  // Another filing went into the same folder after this one: its keys stay,
  // and only this filing's entry leaves the index.
  void anotherFilingSince_data() {
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<int>("laterDays");  // when the other filing came, in days after
    QTest::addColumn<QString>("ourDay"); // the day's entry of this filing after the undo
    QTest::addColumn<QString>("noteText");
    // Our filing replaced the earlier entry for its day, so the undo gives that day back
    // EARLIER.PDF.
    QTest::newRow("next day, existing folder: the day gets its earlier document back")
        << true << 1 << "EARLIER.PDF"
        << "seule l'entrée de ce document";
    // The folder our filing made now also holds OTHER.PDF, so it is kept; our day's key is removed
    // and reads as the default "absent".
    QTest::newRow("next day, folder made by the filing: the folder stays")
        << false << 1 << "absent"
        << "est conservé : il contient d'autres fichiers";
    // The other filing overwrote the same day's key after ours, so the undo leaves it naming
    // OTHER.PDF.
    QTest::newRow("same day: the day's entry names the other document")
        << true << 0 << "OTHER.PDF"
        << "ne mentionnait plus ce document";
  }
  void anotherFilingSince() {
    QFETCH(bool, folderExists);
    QFETCH(int, laterDays);
    QFETCH(QString, ourDay);
    QFETCH(QString, noteText);
    Practice p;
    if (folderExists) {
      p.existingFolder();
      // An earlier document of the same day, whose entry this filing replaces.
      QVERIFY(WritePatientIndex(p.folder, {{"DUPONT", "MARIE", ""}, "LABO", "EARLIER.PDF"},
                                p.clock.now().addSecs(-3600))
                  .ok());
    }
    const QString document = p.drop(QStringLiteral("scan.pdf"));
    const FilingOutcome ours = FileDocument(
        p.request(FilingWay::IntoIdentityFolder, DocumentSource::DroppedFile, "X.PDF", document),
        p.clock, p.journal);
    QVERIFY(ours.filed());
    JournalFiling filing = onlyFiling(p);

    // A second clock, laterDays days and two minutes on, files the other document while p.clock
    // stays at our filing's time.
    ManualClock later(p.clock.now().addDays(laterDays).addSecs(120));
    FilingRequest other = p.request(FilingWay::IntoPointedFolder, DocumentSource::DroppedFile,
                                    "OTHER.PDF", p.drop(QStringLiteral("other.pdf"), "other"));
    // The BIO prefix surfaces as TYPE_DERNIER, showing the other filing's keys survive our undo.
    other.prefix = QStringLiteral("BIO");
    QVERIFY(FileDocument(other, later, p.journal).filed());
    // Formatted as the index keys are, so it can be looked up below.
    const QString otherDay = later.now().date().toString("dd/MM/yyyy");

    // The undo runs at the later time, after the other filing.
    const UndoOutcome out = UndoFiling(filing, p.journal, later);
    QVERIFY2(out.undone(), qPrintable(out.status.error()));
    QCOMPARE(ReadFile(document), Practice::kScan);
    QVERIFY(!QFileInfo::exists(p.folder + "/X.PDF"));
    QCOMPARE(ReadFile(p.folder + "/OTHER.PDF"), QByteArray("other"));
    const QString index = p.index();
    // The literal key is the day of our filing under the fixture clock.
    QCOMPARE(IniReadString("DOCUMENTS", "14/12/2024", "absent", index), ourDay);
    QCOMPARE(IniReadString("DOCUMENTS", otherDay, "absent", index), QStringLiteral("OTHER.PDF"));
    QCOMPARE(IniReadString("DOCUMENTS", "TYPE_DERNIER", "absent", index), QStringLiteral("BIO"));
    // Each row names the note that explains which part of the index or folder was left in place.
    QVERIFY2(out.notes.join(' ').contains(noteText), qPrintable(out.notes.join(' ')));
  }

  // Another desk saved the index while this filing moved its document: the
  // undo gives the index back as that save left it, not as it was read
  // before the move.
  void anotherDeskSavedDuringTheFiling() {
    Practice p;
    p.existingFolder();
    const QString document = p.drop(QStringLiteral("scan.pdf"));
    QByteArray afterOtherDesk;
    const FilingOutcome filed = FileDocument(
        p.request(FilingWay::IntoPointedFolder, DocumentSource::DroppedFile, "X.PDF", document),
        p.clock, p.journal, [&](FilingStep step) {
          if (step != FilingStep::Placed)
            return;
          QVERIFY(WritePatientIndex(p.folder, {{"DUPONT", "MARIE", ""}, "BIO", "AUTRE.PDF"},
                                    QDateTime(QDate(2024, 12, 13), QTime(18, 0, 0)))
                      .ok());
          afterOtherDesk = ReadFile(p.index());
        });
    QVERIFY(filed.filed());
    // Confirms the other desk's entry actually reached the index.
    QVERIFY(afterOtherDesk.contains("13/12/2024=AUTRE.PDF"));
    const UndoOutcome out = UndoFiling(onlyFiling(p), p.journal, p.clock);
    QVERIFY2(out.undone(), qPrintable(out.status.error()));
    // The undo must give back exactly the bytes the other desk left, not the index as read before
    // the move.
    QCOMPARE(ReadFile(p.index()), afterOtherDesk);
  }

  // An undo that can no longer be exact says why and changes nothing: not
  // the folder, not the index, not the original place, not the journal.
  void refusesAndChangesNothing_data() {
    QTest::addColumn<QString>("change");
    // Each row ends up in a refusal; rename also checks that the new name is reported.
    QTest::addColumn<QStringList>("reason"); // pieces of the refusal, in order
    QTest::newRow("renamed by hand")
        << "rename"
        << QStringList{"« X.PDF » n'est plus dans le dossier « DUPONT MARIE "
                       "01-02-1985 » : il a été renommé, déplacé ou supprimé",
                       "Il s'appelle maintenant « RENOMME.PDF »."};
    QTest::newRow("deleted by hand")
        << "delete" << QStringList{"« X.PDF » n'est plus dans le dossier"};
    QTest::newRow("changed since")
        << "edit" << QStringList{"« X.PDF » a été modifié depuis son classement"};
    QTest::newRow("a file appeared at the original place")
        << "reappear" << QStringList{"existe de nouveau à l'emplacement d'origine"};
    QTest::newRow("the original folder is gone")
        << "no inbox" << QStringList{"Le dossier d'origine", "n'existe plus."};
    QTest::newRow("another desk writes the index")
        << "locked" << QStringList{"est en cours d'écriture sur un autre poste"};
  }
  void refusesAndChangesNothing() {
    QFETCH(QString, change);
    QFETCH(QStringList, reason);
    Practice p;
    p.existingFolder();
    const QString document = p.drop(QStringLiteral("scan.pdf"));
    QVERIFY(FileDocument(p.request(FilingWay::IntoPointedFolder, DocumentSource::DroppedFile,
                                   "X.PDF", document),
                         p.clock, p.journal)
                .filed());
    const JournalFiling filing = onlyFiling(p);
    const QString filed = p.folder + "/X.PDF";
    // Declared outside the branch so the lock stays held through the undo call.
    std::unique_ptr<QLockFile> lock;
    if (change == "rename")
      QVERIFY(QFile::rename(filed, p.folder + "/RENOMME.PDF"));
    else if (change == "delete")
      QVERIFY(QFile::remove(filed));
    else if (change == "edit")
      WriteFile(filed, "%PDF-1.4 scan of a letter, annotated");
    else if (change == "reappear")
      WriteFile(document, "a new scan under the same name");
    else if (change == "no inbox")
      QVERIFY(QDir(p.inbox).removeRecursively());
    else if (change == "locked") {
      // Holding the index's lock file imitates another desk writing it.
      lock = std::make_unique<QLockFile>(PatientIndexLockPath(p.folder));
      // A zero timeout makes tryLock fail at once instead of waiting.
      QVERIFY(lock->tryLock(0));
    }
    // Taken after the disturbance, so it records the state the refused undo must leave untouched.
    const auto rootBefore = Tree(p.root.path());

    const UndoOutcome out = UndoFiling(filing, p.journal, p.clock);

    QVERIFY(!out.undone());
    const QString error = out.status.error();
    // Each piece is searched from where the previous one was found, so the pieces must appear in
    // the given order; indexOf gives -1 when a piece is missing.
    qsizetype at = 0;
    for (const QString& piece : reason) {
      at = error.indexOf(piece, at);
      QVERIFY2(at >= 0, qPrintable(error));
    }
    // Every refusal ends with the shared kNothingChanged text.
    QVERIFY(error.endsWith(QString::fromUtf16(kNothingChanged)));
    QCOMPARE(Tree(p.root.path()), rootBefore);
    // The journal entry stays Filed, so the filing is still offered for a later undo.
    QCOMPARE(onlyFiling(p).state, JournalFiling::State::Filed);
  }

  // Ctrl+Z again takes back the filing before; a filing of another day is
  // not offered.
  void eachUndoTakesTheOneBefore() {
    Practice p;
    p.existingFolder();
    const QString yesterday = p.drop(QStringLiteral("old.pdf"));
    // Filed with a clock one day back, so it belongs to the previous day and must never be
    // offered.
    ManualClock dayBefore(p.clock.now().addDays(-1));
    QVERIFY(FileDocument(p.request(FilingWay::IntoPointedFolder, DocumentSource::DroppedFile,
                                   "OLD.PDF", yesterday),
                         dayBefore, p.journal)
                .filed());
    QStringList documents;
    for (const QString& name : {QStringLiteral("A.PDF"), QStringLiteral("B.PDF")}) {
      // Each source file holds its own upper-case target name as contents, so a restored file
      // shows which filing it came from.
      documents << p.drop(name.toLower(), name.toLatin1());
      QVERIFY(FileDocument(p.request(FilingWay::IntoPointedFolder, DocumentSource::DroppedFile,
                                     name, documents.last()),
                           p.clock, p.journal)
                  .filed());
      // Thirty seconds between filings give each a distinct time.
      p.clock.advanceSeconds(30);
    }
    const QDate today = p.clock.now().date();
    // Undone newest first: B.PDF, then A.PDF.
    for (const QString& expected : {QStringLiteral("B.PDF"), QStringLiteral("A.PDF")}) {
      JournalFiling last;
      QVERIFY(LastUndoableFiling(p.journal, today, &last));
      QCOMPARE(last.fileName, expected);
      QVERIFY(UndoFiling(last, p.journal, p.clock).undone());
    }
    // The previous day's filing is not offered once today's are undone.
    QVERIFY(!LastUndoableFiling(p.journal, today, nullptr));
    QCOMPARE(ReadFile(documents[0]), QByteArray("A.PDF"));
    QCOMPARE(ReadFile(documents[1]), QByteArray("B.PDF"));
    QVERIFY(QFileInfo::exists(p.folder + "/OLD.PDF"));
    // The first filing of the day gave the index back its bytes of the
    // evening before.
    QCOMPARE(IniReadString("DOCUMENTS", "13/12/2024", "absent", p.index()),
             QStringLiteral("OLD.PDF"));
    // The index has no key for today left, as the first undo of the day restored its earlier
    // bytes.
    QCOMPARE(IniReadString("DOCUMENTS", "14/12/2024", "absent", p.index()),
             QStringLiteral("absent"));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestUndoFiling)
#include "test_undo_filing.moc"
