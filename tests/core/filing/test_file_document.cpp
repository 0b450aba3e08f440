/*
 * Tests FileDocument, which files one document, dropped as a file or pasted as text, into a
 * patient's folder that is either pointed at or named by the identity. Each test builds a fresh
 * Desk of temporary folders, a fixed clock and a journal, and calls FileDocument once. It then
 * checks the result on disk: the document's bytes, name and time, the folder's time, the index
 * keys, the journal line and any pending index entry kept in the settings file. The failing cases
 * check that the document and the folder's files stay as they were, and which failures leave a
 * journal line.
 */
#include "core/filing/file_document.h"
#include "core/filing/filing_target_checks.h"
#include "core/patients/pending_index_entries.h"
#include "core/settings/settings_file.h"
#include "test_files.h"
#include "test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Lets the two enums and the status be used as QTest columns and with QFETCH.
Q_DECLARE_METATYPE(FilingWay)
Q_DECLARE_METATYPE(DocumentSource)
Q_DECLARE_METATYPE(FilingStatus)

namespace {

const QString kFolderName = QStringLiteral("DUPONT MARIE 01-02-1985");
// The bytes a pasted filing must write unchanged; they are compared with the filed file.
const QByteArray kPastedRtf = "{\\rtf1\\ansi texte coll\\'e9\\par}";
// Dropped files carry these bytes, so a filed file equal to them shows the content came through
// unchanged.
const QByteArray kScan = "%PDF-1.4 scan of a letter";

// A data folder, an inbox the documents are dropped from, and the clock of
// the filing (an even second: file times keep two-second steps).
struct Desk {
  QTemporaryDir root;
  QString data = root.filePath(QStringLiteral("DATA"));
  QString folder = data + QLatin1Char('/') + kFolderName;
  QString inbox = root.filePath(QStringLiteral("INBOX"));
  // Handed to each request; the index entry kept after a failed index write is read back from it.
  QString settingsFile = root.filePath(QStringLiteral("Quorvane@accueil.INI"));
  // The clock is fixed, so the journal's day, the index's date key and the expected file times can
  // be compared exactly.
  ManualClock clock{QDateTime(QDate(2024, 12, 14), QTime(9, 5, 4))};
  FilingJournal journal{root.filePath(QStringLiteral("journal")),
                        JournalDesk{QStringLiteral("poste1"), QStringLiteral("secretaire")}};

  Desk() {
    QDir().mkpath(data);
    QDir().mkpath(inbox);
  }

  // A document of the inbox, last modified long before the filing.
  QString drop(const QString& name, const QByteArray& bytes = kScan) const {
    const QString path = inbox + QLatin1Char('/') + name;
    WriteFile(path, bytes);
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    // A modification time far in the past lets a test tell the source's own time from the filing's
    // time.
    file.setFileTime(QDateTime(QDate(2020, 5, 6), QTime(7, 8, 10)),
                     QFileDevice::FileModificationTime);
    return path;
  }

  // documentPath is left empty; callers set it from drop() for dropped files.
  FilingRequest request(FilingWay way, DocumentSource source, const QString& name) const {
    FilingRequest r;
    r.way = way;
    r.source = source;
    if (source == DocumentSource::PastedText)
      r.pastedRtf = kPastedRtf;
    r.patientFolder = folder;
    r.fileName = name;
    r.identity = {QStringLiteral("DUPONT"), QStringLiteral("MARIE"), QStringLiteral("01/02/1985")};
    r.prefix = QStringLiteral("ECHO");
    r.dataFolder = data;
    r.settingsFile = settingsFile;
    return r;
  }

  // The index sits in the patient folder under a fixed name, so tests can check whether it exists
  // without going through FileDocument.
  QString index() const { return folder + QStringLiteral("/_INDEX.INI"); }
  // The default "absent" makes a missing key fail any comparison with a real value.
  QString indexValue(const QString& section, const QString& key) const {
    return IniReadString(section, key, QStringLiteral("absent"), index());
  }
  QStringList files() const {
    // Lists files only, hidden and system ones included, so a leftover temporary or lock file
    // would show. The list is sorted so it can be compared with a fixed list.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
  }
};

} // namespace

// The one filing decision: what happens to the document, its name, the file
// and folder times and the index, on both ways and for both kinds of
// document; and every case where nothing may be touched.
class TestFileDocument : public QObject {
  Q_OBJECT

private slots:
  void filesTheDocument_data() {
    QTest::addColumn<FilingWay>("way");
    QTest::addColumn<DocumentSource>("source");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filedName");
    const auto pointed = FilingWay::IntoPointedFolder;
    const auto identity = FilingWay::IntoIdentityFolder;
    const auto dropped = DocumentSource::DroppedFile;
    const auto pasted = DocumentSource::PastedText;
    // The pointed way cleans the name: TEMP goes and the doubled underscore becomes one, so
    // A__B_TEMP.PDF gives A_B_.PDF. The identity way keeps the name as typed.
    QTest::newRow("dropped, pointed folder: the name is cleaned")
        << pointed << dropped << true << "A__B_TEMP.PDF"
        << "A_B_.PDF";
    QTest::newRow("dropped, identity folder: the name is kept")
        << identity << dropped << true << "A__B_TEMP.PDF"
        << "A__B_TEMP.PDF";
    // Rows with folderExists false make the identity folder during the filing, which the journal
    // then records as created.
    QTest::newRow("dropped, identity folder made first")
        << identity << dropped << false << "ECHO_SCAN.PDF"
        << "ECHO_SCAN.PDF";
    // Pasted notes keep their name on both ways.
    QTest::newRow("pasted, pointed folder")
        << pointed << pasted << true << "2010-03-15_14-55-08.RTF"
        << "2010-03-15_14-55-08.RTF";
    QTest::newRow("pasted, identity folder made first")
        << identity << pasted << false << "2010-03-15_14-55-08.RTF"
        << "2010-03-15_14-55-08.RTF";
  }
  void filesTheDocument() {
    QFETCH(FilingWay, way);
    QFETCH(DocumentSource, source);
    QFETCH(bool, folderExists);
    QFETCH(QString, name);
    QFETCH(QString, filedName);
    Desk desk;
    if (folderExists)
      QVERIFY(QDir().mkpath(desk.folder));
    FilingRequest request = desk.request(way, source, name);
    const bool dropped = source == DocumentSource::DroppedFile;
    // The dropped source is always named scan.pdf; only the requested name decides the filed name.
    if (dropped)
      request.documentPath = desk.drop(QStringLiteral("scan.pdf"));

    const FilingOutcome out = FileDocument(request, desk.clock, desk.journal);

    QCOMPARE(out.status, FilingStatus::Filed);
    QVERIFY(out.filed());
    QCOMPARE(out.messages, QStringList{});
    QCOMPARE(out.fileName, filedName);
    const QString target = desk.folder + QLatin1Char('/') + filedName;
    QCOMPARE(out.filedPath, target);
    // The bytes arrive unchanged, and the dropped source is gone afterwards, so it was moved, not
    // copied.
    QCOMPARE(ReadFile(target), dropped ? kScan : kPastedRtf);
    if (dropped)
      QVERIFY(!QFileInfo::exists(request.documentPath));
    // Nothing but the document and its index: no temporary file, no lock.
    QCOMPARE(desk.files(), (QStringList{filedName, "_INDEX.INI"}));

    // The folder's times become the filing's; the pointed way also dates the
    // document itself, the other leaves a moved file its own time.
    const QDateTime now = desk.clock.now();
    // Compared exactly because the clock is fixed on an even second.
    QCOMPARE(QFileInfo(desk.folder).lastModified(), now);
    if (way == FilingWay::IntoPointedFolder)
      QCOMPARE(QFileInfo(target).lastModified(), now);
    else if (dropped)
      QCOMPARE(QFileInfo(target).lastModified(), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 10)));

    QVERIFY(out.index.ok());
    // The index records the identity, the folder path, and the prefix as the last type. Under a
    // key of the filing's day, written day/month/year, it records the filed name.
    QCOMPARE(desk.indexValue("IDENTITE", "NOM"), QStringLiteral("DUPONT"));
    QCOMPARE(desk.indexValue("IDENTITE", "DATE_NAISS"), QStringLiteral("01/02/1985"));
    QCOMPARE(desk.indexValue("FICHIER", "CHEMIN"), desk.folder);
    QCOMPARE(desk.indexValue("DOCUMENTS", "TYPE_DERNIER"), QStringLiteral("ECHO"));
    QCOMPARE(desk.indexValue("DOCUMENTS", "14/12/2024"), filedName);

    // The journal knows the filing complete, with what an undo checks.
    const QList<JournalFiling> journaled = desk.journal.filingsOfDay(now.date());
    // One filing gives one journal line, matched to the outcome by its id.
    QCOMPARE(journaled.size(), 1);
    const JournalFiling& f = journaled.first();
    QCOMPARE(f.id, out.journalId);
    QCOMPARE(f.state, JournalFiling::State::Filed);
    QCOMPARE(f.folder, desk.folder);
    QCOMPARE(f.fileName, filedName);
    // folderCreated follows whether the filing made the folder. origin keeps a dropped document's
    // path and is empty for a pasted note.
    QCOMPARE(f.folderCreated, !folderExists);
    QCOMPARE(f.origin, dropped ? request.documentPath : QString());
    // No index existed before; the filed file's fingerprint and the hash of the index written are
    // recorded.
    QCOMPARE(f.indexBefore.exists, false);
    QVERIFY(f.filed == FingerprintOf(target));
    QCOMPARE(f.indexAfterSha256, Sha256Hex(ReadFile(desk.index())));
    // A pasted note's copy kept during the filing is gone once it is filed.
    QCOMPARE(QDir(desk.journal.folder() + "/notes").entryList(QDir::Files), QStringList{});
  }

  // The document dropped from the patient folder itself under the name it
  // would get: it stays, the user is told, and it is recorded.
  void theDocumentItself_data() {
    // Both ways must treat a document already at its target path alike.
    QTest::addColumn<FilingWay>("way");
    QTest::newRow("pointed folder") << FilingWay::IntoPointedFolder;
    QTest::newRow("identity folder") << FilingWay::IntoIdentityFolder;
  }
  void theDocumentItself() {
    QFETCH(FilingWay, way);
    Desk desk;
    const QString inPlace = desk.folder + QStringLiteral("/SCAN.PDF");
    WriteFile(inPlace, kScan);
    FilingRequest request = desk.request(way, DocumentSource::DroppedFile, "SCAN.PDF");
    request.documentPath = inPlace;
    const FilingOutcome out = FileDocument(request, desk.clock, desk.journal);
    // SameFile still counts as filed: the file stays, the message is given and the index entry is
    // written.
    QCOMPARE(out.status, FilingStatus::SameFile);
    QVERIFY(out.filed());
    QCOMPARE(out.messages, QStringList{"Vous ne pouvez déplacer un fichier sur lui-même"});
    QCOMPARE(out.filedPath, inPlace);
    QCOMPARE(ReadFile(inPlace), kScan);
    QCOMPARE(desk.indexValue("DOCUMENTS", "14/12/2024"), QStringLiteral("SCAN.PDF"));
  }

  // Cases where nothing is filed: the document stays where it was, no file
  // of the folder changes and nothing is recorded.
  void nothingIsTouched_data() {
    QTest::addColumn<FilingWay>("way");
    QTest::addColumn<DocumentSource>("source");
    QTest::addColumn<QString>("name");
    // setUp names what is broken before the filing. An empty string breaks nothing, so the name
    // alone is refused.
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<FilingStatus>("status");
    QTest::addColumn<QStringList>("messages"); // "FOLDER" stands for the patient folder
    const auto pointed = FilingWay::IntoPointedFolder;
    const auto identity = FilingWay::IntoIdentityFolder;
    const auto dropped = DocumentSource::DroppedFile;
    const auto pasted = DocumentSource::PastedText;
    const QString notFiled = QStringLiteral("Le document n'a pas été classé : ");
    // The taken name is reported with its full path; the test puts the real path in place of
    // FOLDER.
    const QString taken = QStringLiteral("FOLDER/X.PDF existe déjà !");
    QTest::newRow("another document has the name, pointed folder")
        << pointed << dropped << "X.PDF"
        << "taken" << FilingStatus::TargetExists << QStringList{taken};
    QTest::newRow("another document has the name, identity folder")
        << identity << dropped << "X.PDF"
        << "taken" << FilingStatus::TargetExists << QStringList{taken};
    QTest::newRow("pasted text onto a taken name")
        << identity << pasted << "X.PDF"
        << "taken" << FilingStatus::TargetExists << QStringList{taken};
    // On the pointed way, cleaning removes TEMP and leaves an empty name.
    QTest::newRow("cleaning leaves no name")
        << pointed << dropped << "TEMP"
        << "" << FilingStatus::Refused
        << QStringList{"Le nom du fichier est vide.\rSaisissez un nom."};
    // A name with a slash is refused with a request for a plain file name, even on the identity
    // way.
    QTest::newRow("a name leaving the folder")
        << identity << dropped << "../X.PDF"
        << "" << FilingStatus::Refused
        << QStringList{"Le nom du fichier ne doit pas contenir le caractère « / ».\r"
                       "Saisissez un simple nom de fichier."};
    QTest::newRow("no patient folder")
        << pointed << dropped << "X.PDF"
        << "no folder" << FilingStatus::Refused
        << QStringList{notFiled + "aucun dossier patient n'est désigné."};
    QTest::newRow("no pasted text") << pointed << pasted << "X.RTF"
                                    << "no text" << FilingStatus::Refused
                                    << QStringList{notFiled + "aucun texte à enregistrer."};
    // These error texts end with the system's own message for the failed call.
    QTest::newRow("the document has vanished")
        << pointed << dropped << "X.PDF"
        << "vanished" << FilingStatus::MoveFailed
        << QStringList{notFiled + "Document introuvable « INBOX/scan.pdf » : "
                                  "No such file or directory"};
    QTest::newRow("the pointed folder has vanished")
        << pointed << dropped << "X.PDF"
        << "no folder on disk" << FilingStatus::MoveFailed
        << QStringList{notFiled + "Impossible de déplacer le document vers « FOLDER/X.PDF » : "
                                  "No such file or directory"};
    QTest::newRow("pasted text into a vanished folder")
        << pointed << pasted << "X.RTF"
        << "no folder on disk" << FilingStatus::MoveFailed
        << QStringList{notFiled + "Impossible d'écrire dans le dossier « FOLDER » : "
                                  "No such file or directory"};
    // A file at the journal's folder path stops the journal from making its folder, and the filing
    // is refused.
    QTest::newRow("the journal cannot be written")
        << pointed << dropped << "X.PDF"
        << "no journal" << FilingStatus::Refused
        << QStringList{notFiled + "Le dossier du journal des classements « JOURNAL » n'a pas pu "
                                  "être créé."};
    // A file at the folder's path blocks the identity folder. Two messages follow: the folder
    // error, then the move failing with Not a directory.
    QTest::newRow("the identity folder cannot be made")
        << identity << dropped << "X.PDF"
        << "file in the way" << FilingStatus::MoveFailed
        << QStringList{"Impossible de créer le répertoire FOLDER : un fichier de ce nom existe "
                       "déjà",
                       notFiled + "Impossible de déplacer le document vers « FOLDER/X.PDF » : "
                                  "Not a directory"};
  }
  void nothingIsTouched() {
    QFETCH(FilingWay, way);
    QFETCH(DocumentSource, source);
    QFETCH(QString, name);
    QFETCH(QString, setUp);
    QFETCH(FilingStatus, status);
    QFETCH(QStringList, messages);
    Desk desk;
    // The folder is made for every case except the two where it must be missing or blocked by a
    // file.
    if (setUp != QLatin1String("no folder on disk") && setUp != QLatin1String("file in the way"))
      QVERIFY(QDir().mkpath(desk.folder));
    if (setUp == QLatin1String("file in the way"))
      WriteFile(desk.folder, "a file where the folder should be");
    if (setUp == QLatin1String("taken"))
      WriteFile(desk.folder + QStringLiteral("/X.PDF"), "another document");
    FilingRequest request = desk.request(way, source, name);
    if (source == DocumentSource::DroppedFile)
      request.documentPath = desk.drop(QStringLiteral("scan.pdf"));
    if (setUp == QLatin1String("vanished"))
      QFile::remove(request.documentPath);
    if (setUp == QLatin1String("no folder"))
      request.patientFolder.clear();
    if (setUp == QLatin1String("no text"))
      request.pastedRtf.clear();
    if (setUp == QLatin1String("no journal"))
      WriteFile(desk.journal.folder(), "a file where the journal's folder should be");
    // Listing a missing folder, or a path that is a file, gives an empty list, so before and after
    // compare alike in those cases too.
    const QStringList filesBefore = desk.files();

    const FilingOutcome out = FileDocument(request, desk.clock, desk.journal);

    QCOMPARE(out.status, status);
    QVERIFY(!out.filed());
    QVERIFY(out.filedPath.isEmpty());
    QStringList expected;
    for (const QString& m : messages)
      expected << QString(m)
                      .replace(QStringLiteral("FOLDER"), desk.folder)
                      .replace(QStringLiteral("INBOX"), desk.inbox)
                      .replace(QStringLiteral("JOURNAL"), desk.journal.folder());
    QCOMPARE(out.messages, expected);
    if (source == DocumentSource::DroppedFile && setUp != QLatin1String("vanished"))
      QCOMPARE(ReadFile(request.documentPath), kScan);
    QCOMPARE(desk.files(), filesBefore);
    if (setUp == QLatin1String("taken"))
      QCOMPARE(ReadFile(desk.folder + QStringLiteral("/X.PDF")), QByteArray("another document"));
    QVERIFY(!QFileInfo::exists(desk.index()));
    // A filing refused by its checks leaves no line; one that failed on the
    // way is closed in the journal, so no start takes it for interrupted.
    const QList<JournalFiling> journaled = desk.journal.filingsOfDay(desk.clock.now().date());
    // MoveFailed rows leave one Failed line; Refused and TargetExists rows leave none.
    QCOMPARE(journaled.size(), status == FilingStatus::MoveFailed ? 1 : 0);
    for (const JournalFiling& f : journaled)
      QCOMPARE(f.state, JournalFiling::State::Failed);
  }

  // An index that cannot be written does not undo the filing: the document is
  // in its folder, its entry is kept to be written later, and the user is
  // told both.
  void indexFailureAfterTheMove() {
    Desk desk;
    // mkpath also makes the patient folder as the parent, so the move succeeds while the index
    // cannot be written over a folder.
    QVERIFY(QDir().mkpath(desk.index())); // a folder where the index should be
    FilingRequest request =
        desk.request(FilingWay::IntoPointedFolder, DocumentSource::DroppedFile, "X.PDF");
    request.documentPath = desk.drop(QStringLiteral("scan.pdf"));
    const FilingOutcome out = FileDocument(request, desk.clock, desk.journal);
    // The status stays Filed: the index failure is reported, not turned into a failed filing.
    QCOMPARE(out.status, FilingStatus::Filed);
    QCOMPARE(ReadFile(desk.folder + QStringLiteral("/X.PDF")), kScan);
    QVERIFY(!out.index.ok());
    QVERIFY(out.indexEntryKept);
    QCOMPARE(out.messages.size(), 1);
    QVERIFY2(out.messages.first().contains(out.index.error()) &&
                 out.messages.first().contains("L'entrée est gardée"),
             qPrintable(out.messages.first()));
    QList<DatedIndexEntry> kept;
    // The kept entry is read back from the settings file named in the request, with the folder,
    // the document name and the clock's time.
    QVERIFY(PendingIndexEntries(desk.settingsFile).load(kept).ok());
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().folder, desk.folder);
    QCOMPARE(kept.first().entry.documentName, QStringLiteral("X.PDF"));
    QCOMPARE(kept.first().at, desk.clock.now());
  }

  // The data folder gone (a share dropped, its bare mount point left) or
  // replaced, or a patient folder that is a link leading out of it: refused
  // before anything moves, and nothing is made, the data folder least of all.
  void refusedOutsideTheDataFolder_data() {
    QTest::addColumn<FilingWay>("way");
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("said");
    QTest::newRow("data folder gone, identity folder") << FilingWay::IntoIdentityFolder << "gone"
                                                       << "est introuvable";
    QTest::newRow("data folder gone, pointed folder") << FilingWay::IntoPointedFolder << "gone"
                                                      << "est introuvable";
    QTest::newRow("another data folder in its place") << FilingWay::IntoIdentityFolder << "replaced"
                                                      << "n'est plus celui";
    QTest::newRow("patient folder linked outside") << FilingWay::IntoPointedFolder << "linked"
                                                   << "hors du dossier des données";
  }
  void refusedOutsideTheDataFolder() {
    QFETCH(FilingWay, way);
    QFETCH(QString, setUp);
    QFETCH(QString, said);
    Desk desk;
    FilingRequest request = desk.request(way, DocumentSource::DroppedFile, "X.PDF");
    request.documentPath = desk.drop(QStringLiteral("scan.pdf"));
    // The data folder's identity is recorded before anything changes, then passed in the request
    // for FileDocument to compare.
    FolderLayout folders;
    folders.data = desk.data;
    RecordDataFolderIdentity(folders);
    request.dataIdentity = folders.dataIdentity;
    const QString outside = desk.root.filePath(QStringLiteral("ailleurs"));
    QVERIFY(QDir().mkdir(outside));
    if (setUp != QLatin1String("linked"))
      QVERIFY(QDir().rename(desk.data, desk.root.filePath(QStringLiteral("DATA partie"))));
    if (setUp == QLatin1String("replaced"))
      QVERIFY(QDir().mkdir(desk.data));
    // The patient folder becomes a symbolic link into a folder beside the data folder.
    if (setUp == QLatin1String("linked"))
      QVERIFY(QFile::link(outside, desk.folder));

    const FilingOutcome out = FileDocument(request, desk.clock, desk.journal);
    QCOMPARE(out.status, FilingStatus::Refused);
    QCOMPARE(out.messages.size(), 1);
    QVERIFY2(out.messages.first().contains(said), qPrintable(out.messages.first()));
    QCOMPARE(ReadFile(request.documentPath), kScan);
    // A data folder that is gone must not be made again; in the other cases it still exists.
    QCOMPARE(QFileInfo::exists(desk.data), setUp != QLatin1String("gone"));
    QVERIFY(!QFileInfo::exists(desk.folder + QStringLiteral("/X.PDF")));
    // Nothing may be written through the link into the outside folder.
    QVERIFY(QDir(outside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // A refusal keeps no pending index entry.
    QVERIFY(PendingIndexEntries(desk.settingsFile).isEmpty());
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestFileDocument)
#include "test_file_document.moc"
