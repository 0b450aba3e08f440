/*
 * Tests the document moves and writes in file_operations together with its size and time helpers,
 * on real temporary folders. Each test builds files with the local QFile helpers, calls the
 * function once and checks three things: the result, the bytes on disk, and the folder listing, so
 * that no temporary copy is left. Cross-file-system cases need a folder under the build directory
 * and one under /dev/shm on different devices, or they skip. The half-way failure and permission
 * cases change process-wide state (the file size limit, the SIGXFSZ handler, the umask) around a
 * single call and put it back before any check can return early.
 */
#include "core/files/file_operations.h"

#include "test_main.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Byte i is (7i + i/251) & 0xff; for example, i = 300 gives (2100 + 1) & 0xff = 53. The i/251 term
// shifts the sequence every 251 bytes, so a copy that drops or repeats a block compares unequal.
QByteArray pattern(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i)
    bytes[i] = char((i * 7 + i / 251) & 0xff);
  return bytes;
}

// True only when the file opens and every byte is written; WriteOnly truncates an existing file.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// dev_t(-1) stands for a failed stat, and twoFileSystems rejects it.
dev_t deviceOf(const QString& path) {
  struct stat st;
  return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(-1);
}

// Everything in the folder, hidden temporary files included.
QStringList entries(const QString& folder) {
  // System also lists special files and broken links, so nothing left behind can hide from the
  // checks.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

} // namespace

class TestFileOperations : public QObject {
  Q_OBJECT

private slots:
  void moveWithinFileSystem();
  void neverReplaces();
  void failuresLeaveSource();
  void newDocumentNeverReplaces();
  void acrossFileSystems();
  void acrossFileSystemsFailingHalfWay();
  void acrossFileSystemsReadOnlyTarget();
  void sizes();
  void times();
  void permissionsOfAFiledDocument_data();
  void permissionsOfAFiledDocument();

private:
  // A folder on the work disk and one on /dev/shm, or a skip.
  bool twoFileSystems(QTemporaryDir& disk, QTemporaryDir& shm);
};

// Within one folder tree the source must be gone and the target must hold the same 5000 bytes.
void TestFileOperations::moveWithinFileSystem() {
  QTemporaryDir dir;
  const QByteArray bytes = pattern(5000);
  QVERIFY(writeFile(dir.filePath("a.pdf"), bytes));
  QVERIFY(QDir(dir.path()).mkdir("DUPONT"));
  const Result r = MoveDocument(dir.filePath("a.pdf"), dir.filePath("DUPONT/X.PDF"));
  QVERIFY2(r.ok(), qPrintable(r.error()));
  QVERIFY(!QFile::exists(dir.filePath("a.pdf")));
  QCOMPARE(readFile(dir.filePath("DUPONT/X.PDF")), bytes);
}

// The refusal must carry the exact message naming the target, and neither file may change.
void TestFileOperations::neverReplaces() {
  QTemporaryDir dir;
  QVERIFY(writeFile(dir.filePath("new.pdf"), "new"));
  QVERIFY(writeFile(dir.filePath("old.pdf"), "old"));
  const Result r = MoveDocument(dir.filePath("new.pdf"), dir.filePath("old.pdf"));
  QVERIFY(!r.ok());
  QCOMPARE(r.error(), QStringLiteral("Le fichier « %1 » existe déjà : il n'est pas remplacé.")
                          .arg(dir.filePath("old.pdf")));
  QCOMPARE(readFile(dir.filePath("new.pdf")), QByteArray("new"));
  QCOMPARE(readFile(dir.filePath("old.pdf")), QByteArray("old"));
}

void TestFileOperations::failuresLeaveSource() {
  QTemporaryDir dir;
  QVERIFY(writeFile(dir.filePath("a.pdf"), "abc"));
  // A missing target folder, and a target "folder" that is really a file, must both fail and keep
  // the source.
  QVERIFY(!MoveDocument(dir.filePath("a.pdf"), dir.filePath("MISSING/X.PDF")).ok());
  QVERIFY(!MoveDocument(dir.filePath("a.pdf"), dir.filePath("a.pdf/X.PDF")).ok());
  QCOMPARE(readFile(dir.filePath("a.pdf")), QByteArray("abc"));
  // A missing source is reported as "Document introuvable" and creates nothing at the target.
  const Result gone = MoveDocument(dir.filePath("gone.pdf"), dir.filePath("X.PDF"));
  QVERIFY(!gone.ok());
  QVERIFY(gone.error().startsWith(QStringLiteral("Document introuvable")));
  QVERIFY(!QFile::exists(dir.filePath("X.PDF")));
}

// A written document lands whole under its name; an existing file of that
// name, or a folder that is not there, leaves everything as it was, with no
// temporary file behind.
void TestFileOperations::newDocumentNeverReplaces() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir("DUPONT"));
  const QByteArray bytes = pattern(70000);
  const Result written = WriteNewDocument(dir.filePath("DUPONT/X.RTF"), bytes);
  QVERIFY2(written.ok(), qPrintable(written.error()));
  QCOMPARE(readFile(dir.filePath("DUPONT/X.RTF")), bytes);
  // Exactly one entry, so no temporary file sits beside the written document.
  QCOMPARE(entries(dir.filePath("DUPONT")), QStringList{"X.RTF"});

  const Result again = WriteNewDocument(dir.filePath("DUPONT/X.RTF"), "other");
  QVERIFY(!again.ok());
  QCOMPARE(again.error(), QStringLiteral("Le fichier « %1 » existe déjà : il n'est pas remplacé.")
                              .arg(dir.filePath("DUPONT/X.RTF")));
  QCOMPARE(readFile(dir.filePath("DUPONT/X.RTF")), bytes);
  QCOMPARE(entries(dir.filePath("DUPONT")), QStringList{"X.RTF"});

  QVERIFY(!WriteNewDocument(dir.filePath("MISSING/X.RTF"), bytes).ok());
  // The failed write into a missing folder leaves only DUPONT at the top level.
  QCOMPARE(entries(dir.path()), QStringList{"DUPONT"});
}

// False when either folder could not be made, when stat fails on either, or when both are on one
// device, since a move then never has to copy.
bool TestFileOperations::twoFileSystems(QTemporaryDir& disk, QTemporaryDir& shm) {
  if (!disk.isValid() || !shm.isValid())
    return false;
  return deviceOf(disk.path()) != dev_t(-1) && deviceOf(shm.path()) != dev_t(-1) &&
         deviceOf(disk.path()) != deviceOf(shm.path());
}

// Declares both folders in the test's own scope so they last the whole test; QSKIP returns from
// the test when there is no second file system.
#define NEED_TWO_FILE_SYSTEMS(disk, shm)                                                           \
  QTemporaryDir disk(QStringLiteral(QUORVANE_BINARY_DIR "/move-XXXXXX"));                          \
  QTemporaryDir shm(QStringLiteral("/dev/shm/quorvane-move-XXXXXX"));                              \
  if (!twoFileSystems(disk, shm))                                                                  \
    QSKIP("no second file system here: /dev/shm and the build folder are the same or missing");

void TestFileOperations::acrossFileSystems() {
  NEED_TWO_FILE_SYSTEMS(disk, shm)
  const QByteArray bytes = pattern(3 * 1024 * 1024 + 17);
  const QString source = disk.filePath("scan.pdf");
  QVERIFY(writeFile(source, bytes));
  const QDateTime stamp(QDate(2020, 5, 6), QTime(7, 8, 10));
  QVERIFY(SetFileTimes(source, stamp, stamp, stamp));

  // Both ways: disk to tmpfs and back.
  const QString onShm = shm.filePath("SCAN_ECHO.PDF");
  Result r = MoveDocument(source, onShm);
  QVERIFY2(r.ok(), qPrintable(r.error()));
  QVERIFY(!QFile::exists(source));
  QCOMPARE(readFile(onShm), bytes);
  QCOMPARE(QFileInfo(onShm).lastModified(), stamp); // kept, as a rename keeps it
  QCOMPARE(entries(shm.path()), QStringList{"SCAN_ECHO.PDF"});

  r = MoveDocument(onShm, source);
  QVERIFY2(r.ok(), qPrintable(r.error()));
  QCOMPARE(readFile(source), bytes);
  QVERIFY(entries(shm.path()).isEmpty());

  // An existing target on the other side is not replaced, and no copy stays.
  QVERIFY(writeFile(onShm, "existing"));
  r = MoveDocument(source, onShm);
  QVERIFY(!r.ok());
  QVERIFY2(r.error().contains(QStringLiteral("existe déjà")), qPrintable(r.error()));
  QCOMPARE(readFile(onShm), QByteArray("existing"));
  QCOMPARE(readFile(source), bytes);
  QCOMPARE(entries(shm.path()), QStringList{"SCAN_ECHO.PDF"});
}

// The copy stops half-way. Root ignores folder permissions, so the failure is
// made with a file size limit, which binds root too: the write past the limit
// fails with EFBIG after a part of the copy is on the target file system.
void TestFileOperations::acrossFileSystemsFailingHalfWay() {
  NEED_TWO_FILE_SYSTEMS(disk, shm)
  const QByteArray bytes = pattern(3 * 1024 * 1024);
  const QString source = disk.filePath("scan.pdf");
  QVERIFY(writeFile(source, bytes));

  struct rlimit saved;
  QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of killing the test
  // process.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // A 1 MiB limit against a 3 MiB source, so the copy stops about a third of the way in.
  limited.rlim_cur = 1024 * 1024;
  QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const Result r = MoveDocument(source, shm.filePath("SCAN.PDF"));
  // The limit and handler are put back straight after the call, before any QVERIFY can return and
  // leave them in force.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  QVERIFY(!r.ok());
  QVERIFY2(r.error().startsWith(QStringLiteral("Copie interrompue vers")), qPrintable(r.error()));
  QCOMPARE(readFile(source), bytes);
  // The partial target must be removed, so the tmpfs folder ends empty.
  QVERIFY2(entries(shm.path()).isEmpty(), qPrintable(entries(shm.path()).join(", ")));
}

void TestFileOperations::acrossFileSystemsReadOnlyTarget() {
  NEED_TWO_FILE_SYSTEMS(disk, shm)
  const QString source = disk.filePath("scan.pdf");
  QVERIFY(writeFile(source, "abc"));
  // A target "folder" that is a file fails for root as for anyone.
  QVERIFY(writeFile(shm.filePath("NOT_A_FOLDER"), ""));
  QVERIFY(!MoveDocument(source, shm.filePath("NOT_A_FOLDER/X.PDF")).ok());
  QCOMPARE(readFile(source), QByteArray("abc"));
  if (geteuid() == 0)
    QSKIP("running as root: a read-only folder does not stop root (the size-limit case covers "
          "a copy that fails half-way)");
  QVERIFY(QDir(shm.path()).mkdir("RO"));
  // Read and search only, so creating a file inside RO fails for anyone but root.
  QVERIFY(QFile::setPermissions(shm.filePath("RO"), QFile::ReadOwner | QFile::ExeOwner));
  const Result r = MoveDocument(source, shm.filePath("RO/X.PDF"));
  // Write permission is put back before the checks, since a failing QVERIFY returns at once.
  QFile::setPermissions(shm.filePath("RO"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QVERIFY(!r.ok());
  QCOMPARE(readFile(source), QByteArray("abc"));
  QVERIFY(entries(shm.filePath("RO")).isEmpty());
}

void TestFileOperations::sizes() {
  QTemporaryDir dir;
  QVERIFY(writeFile(dir.filePath("a.pdf"), pattern(12345)));
  // FileSizeOf returns 0 for an empty file, a missing file and an empty path alike, and a folder's
  // own size for a folder.
  QCOMPARE(FileSizeOf(dir.filePath("a.pdf")), qint64(12345));
  QVERIFY(writeFile(dir.filePath("empty"), QByteArray()));
  QCOMPARE(FileSizeOf(dir.filePath("empty")), qint64(0));
  QCOMPARE(FileSizeOf(dir.filePath("missing")), qint64(0));
  QCOMPARE(FileSizeOf(QString()), qint64(0));
  QVERIFY(FileSizeOf(dir.path()) > 0); // a folder counts too
}

void TestFileOperations::times() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir("DUPONT"));
  const QString folder = dir.filePath("DUPONT");
  const QDateTime odd(QDate(2024, 12, 14), QTime(9, 5, 3, 700));
  const QDateTime even(QDate(2024, 12, 14), QTime(9, 5, 2));
  const QDateTime access(QDate(2024, 12, 13), QTime(8, 0, 1));
  // The test expects times set down to an even second: 9:05:03.700 reads back as 9:05:02, and the
  // access time 8:00:01 as 8:00:00.
  QVERIFY(SetFileTimes(folder, odd, access, odd));
  QFileInfo info(folder);
  QCOMPARE(info.lastModified(), even);
  QCOMPARE(info.lastRead(), access.addSecs(-1));

  const QString file = dir.filePath("X.PDF");
  QVERIFY(writeFile(file, "x"));
  QVERIFY(SetFileTimes(file, access, access, access));
  QVERIFY(SetLastWriteTime(file, odd));
  info = QFileInfo(file);
  QCOMPARE(info.lastModified(), even);
  QCOMPARE(info.lastRead(), access.addSecs(-1)); // left alone

  QVERIFY(!SetFileTimes(dir.filePath("missing"), odd, odd, odd));
  QVERIFY(!SetLastWriteTime(dir.filePath("missing"), odd));
}

// The expected mode is the source mode, or 0666 for a written note, with the umask bits removed:
// for example, 0666 & ~022 = 0644, 0775 & ~027 = 0750, 0666 & ~077 = 0600.
void TestFileOperations::permissionsOfAFiledDocument_data() {
  QTest::addColumn<bool>("written"); // a pasted note written, else a dropped file moved
  QTest::addColumn<int>("sourceMode");
  QTest::addColumn<int>("mask");
  QTest::addColumn<int>("expected");
  QTest::newRow("note, umask 022") << true << 0 << 022 << 0644;
  QTest::newRow("note, umask 002") << true << 0 << 002 << 0664;
  QTest::newRow("note, umask 077") << true << 0 << 077 << 0600;
  QTest::newRow("file 0666, umask 022") << false << 0666 << 022 << 0644;
  QTest::newRow("file 0600, umask 022") << false << 0600 << 022 << 0600;
  QTest::newRow("file 0775, umask 027") << false << 0775 << 027 << 0750;
}

// A filed document has the permissions a copy into the folder would have:
// the umask applies, and in a folder that passes its group on, the group is
// the folder's, so the other desks of a shared data folder can read it.
void TestFileOperations::permissionsOfAFiledDocument() {
  QFETCH(bool, written);
  QFETCH(int, sourceMode);
  QFETCH(int, mask);
  QFETCH(int, expected);
  QTemporaryDir dir;
  const QString folder = dir.filePath("DUPONT");
  QVERIFY(QDir().mkdir(folder));
  // Root can give the folder a group of its own; anyone else keeps theirs.
  const gid_t group = geteuid() == 0 ? gid_t(65534) : getegid();
  QCOMPARE(chown(QFile::encodeName(folder).constData(), uid_t(-1), group), 0);
  // 02775 sets the setgid bit, which makes new entries in the folder take its group.
  QCOMPARE(chmod(QFile::encodeName(folder).constData(), 02775), 0);
  const QString source = dir.filePath("scan.pdf");
  if (!written) {
    QVERIFY(writeFile(source, "scan"));
    QCOMPARE(chmod(QFile::encodeName(source).constData(), mode_t(sourceMode)), 0);
  }
  // umask returns the previous mask, which is put back right after the single call under test.
  const mode_t before = umask(mode_t(mask));
  const Result r = written ? WriteNewDocument(folder + "/NOTE.RTF", "{\\rtf1 }")
                           : MoveDocument(source, folder + "/NOTE.RTF");
  umask(before);
  QVERIFY2(r.ok(), qPrintable(r.error()));
  struct stat st;
  QCOMPARE(stat(QFile::encodeName(folder + "/NOTE.RTF").constData(), &st), 0);
  // 07777 also keeps the setuid, setgid and sticky bits, so a file that picked up any of them
  // fails the comparison.
  QCOMPARE(int(st.st_mode & 07777), expected);
  QCOMPARE(st.st_gid, group);
}

// Runs the test class without a GUI application.
QUORVANE_GUILESS_TEST_MAIN(TestFileOperations)
#include "test_file_operations.moc"
