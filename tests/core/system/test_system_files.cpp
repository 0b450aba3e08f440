/*
 * Checks the system-file layer against real entries in a fresh QTemporaryDir per slot. It covers a
 * rename that refuses to replace and answers with an errno value, and status queries that sort
 * files, folders, links, pipes and missing names. It also covers a subfolder walk that hands out
 * raw name bytes, the OpenFile modes, and SetTimes to the nanosecond. Expected contents are
 * written and read back through QFile rather than through the layer being checked.
 */
#include "core/system/system_files.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

// What core relies on from the system's answer, whichever system gives it:
// the error values its callers branch on, what a status says about files,
// folders and links, and files that never make the program wait.
class TestSystemFiles : public QObject {
  Q_OBJECT

  static void write(const QString& path, const QByteArray& bytes) {
    // QVERIFY and QCOMPARE here return from this helper only: a failed write marks the test
    // failed, but the calling slot goes on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
  }

  static QByteArray read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as the marker text, so a comparison against expected
    // contents fails with a visible value rather than an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }

private slots:
  void renameWithoutReplacing_data() {
    QTest::addColumn<bool>("targetTaken");
    QTest::addColumn<bool>("sourceThere");
    QTest::addColumn<int>("error");
    QTest::newRow("free name") << false << true << 0;
    QTest::newRow("name taken") << true << true << EEXIST;
    QTest::newRow("no source") << false << false << ENOENT;
  }
  void renameWithoutReplacing() {
    QFETCH(bool, targetTaken);
    QFETCH(bool, sourceThere);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString from = dir.filePath("from.pdf");
    const QString to = dir.filePath("to.pdf");
    if (sourceThere)
      write(from, "moved");
    if (targetTaken)
      write(to, "already there");
    QCOMPARE(SystemFiles::RenameWithoutReplacing(from, to), error);
    // When the target is taken neither file may change; when there is no source nothing is checked
    // beyond the returned ENOENT.
    if (error == EEXIST) {
      QCOMPARE(read(to), QByteArray("already there"));
      QCOMPARE(read(from), QByteArray("moved"));
    } else if (error == 0) {
      QCOMPARE(read(to), QByteArray("moved"));
      QVERIFY(!QFile::exists(from));
    }
  }

  void statusSaysWhatTheEntryIs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("followLinks");
    QTest::addColumn<int>("kind");
    using SystemFiles::Kind;
    QTest::newRow("file") << "letter.pdf" << true << int(Kind::File);
    QTest::newRow("folder") << "DUPONT Marie" << true << int(Kind::Folder);
    QTest::newRow("link to a folder, followed") << "link" << true << int(Kind::Folder);
    // Keeping links reports the link itself, which is Kind::Other whether its target exists or
    // not.
    QTest::newRow("link to a folder, kept") << "link" << false << int(Kind::Other);
    // The dangling link points at a name that is never created, so following it reaches nothing
    // and the status must carry ENOENT.
    QTest::newRow("dangling link, followed") << "dangling" << true << int(Kind::Missing);
    QTest::newRow("dangling link, kept") << "dangling" << false << int(Kind::Other);
    QTest::newRow("pipe") << "pipe" << true << int(Kind::Other);
    QTest::newRow("nothing") << "nothing" << true << int(Kind::Missing);
  }
  void statusSaysWhatTheEntryIs() {
    QFETCH(QString, name);
    QFETCH(bool, followLinks);
    QFETCH(int, kind);
    QTemporaryDir dir;
    write(dir.filePath("letter.pdf"), "12345");
    QVERIFY(QDir(dir.path()).mkdir("DUPONT Marie"));
    QVERIFY(QFile::link(dir.filePath("DUPONT Marie"), dir.filePath("link")));
    QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);

    const SystemFiles::Status status = SystemFiles::StatusOf(
        dir.filePath(name), followLinks ? SystemFiles::Links::Follow : SystemFiles::Links::Keep);
    QCOMPARE(int(status.kind), kind);
    if (status.kind == SystemFiles::Kind::Missing)
      QCOMPARE(status.error, ENOENT);
    if (name == "letter.pdf")
      QCOMPARE(status.size, 5);
  }

  // Folder names are the file system's bytes: one that is not UTF-8 (copied
  // from an old disk) is still found by its bytes.
  void entryFoundByItsBytes() {
    QTemporaryDir dir;
    const QByteArray latin1Name = "H\xc9LO\xcfSE Anne";
    // The folder is made from raw bytes without passing through QString, so its name reaches the
    // file system exactly as those bytes.
    QCOMPARE(::mkdir((QFile::encodeName(dir.path()) + '/' + latin1Name).constData(), 0700), 0);
    const SystemFiles::Status status = SystemFiles::StatusOfEntry(
        dir.path(), std::string_view(latin1Name.constData(), size_t(latin1Name.size())));
    QCOMPARE(int(status.kind), int(SystemFiles::Kind::Folder));

    QList<QByteArray> seen;
    // The first callback returns true for every name; the second copies each name using the length
    // it is given, since the bytes need not form UTF-8.
    QVERIFY(SystemFiles::ForEachSubfolder(
        dir.path(), [](const char*, size_t) { return true; },
        [&seen](const char* name, size_t n) { seen << QByteArray(name, qsizetype(n)); }));
    QVERIFY(seen.contains(latin1Name));
  }

  // A pipe put in a file's place opens at once and says what it is: nothing
  // waits for a writer that never comes.
  void readingNeverWaitsOnAPipe() {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("_INDEX.INI");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A plain read-only POSIX open of a FIFO blocks until a writer opens it, so a mode that waited
    // would hang the test run here rather than fail.
    const SystemFiles::OpenFile file =
        SystemFiles::OpenFile::open(pipe, SystemFiles::OpenFile::Mode::ReadWithoutWaiting);
    QVERIFY(file.isOpen());
    QCOMPARE(int(file.status().kind), int(SystemFiles::Kind::Other));
  }

  void privateFilesAreTheUsersAlone() {
    QTemporaryDir dir;
    const QString path = dir.filePath("2026-12.jsonl");
    // Each line goes through a fresh open and close, so the file only holds both lines if
    // AppendPrivate appends rather than truncates; writeAll and close return 0 on success.
    for (const char* line : {"one\n", "two\n"}) {
      SystemFiles::OpenFile file =
          SystemFiles::OpenFile::open(path, SystemFiles::OpenFile::Mode::AppendPrivate);
      QVERIFY(file.isOpen());
      QCOMPARE(file.writeAll(line, qint64(qstrlen(line))), 0);
      QCOMPARE(file.close(), 0);
    }
    QCOMPARE(read(path), QByteArray("one\ntwo\n"));
    QCOMPARE(SystemFiles::StatusOf(path).permissions, 0600u);

    SystemFiles::OpenFile again =
        SystemFiles::OpenFile::open(path, SystemFiles::OpenFile::Mode::RewritePrivate);
    QCOMPARE(again.writeAll("new", 3), 0);
    QCOMPARE(again.close(), 0);
    QCOMPARE(read(path), QByteArray("new"));
  }

  void temporaryFileBesideItsTarget() {
    QTemporaryDir dir;
    const QString target = dir.filePath("2026-12-15 ECHO.PDF");
    QString temporary;
    SystemFiles::OpenFile file = SystemFiles::OpenFile::createBeside(target, &temporary);
    QVERIFY(file.isOpen());
    QCOMPARE(QFileInfo(temporary).absolutePath(), QFileInfo(target).absolutePath());
    QVERIFY(QFileInfo(temporary).fileName().startsWith(".2026-12-15 ECHO.PDF.quorvane-"));
    QString second;
    // A second temporary for the same target, made while the first is still open, gets another
    // name, so the name is not derived from the target alone.
    const SystemFiles::OpenFile other = SystemFiles::OpenFile::createBeside(target, &second);
    QVERIFY(other.isOpen());
    QVERIFY(second != temporary);
  }

  // A modification time set alone leaves the access time as it was; both are
  // kept to the nanosecond the caller gives.
  void setTimesLeavesTheAccessTimeUnlessGiven() {
    QTemporaryDir dir;
    const QString path = dir.filePath("letter.pdf");
    write(path, "x");
    // Nanosecond values whose low digits are not zero, so any rounding to seconds or microseconds
    // shows in the comparisons.
    const qint64 accessed = 1700000000123456789;
    const qint64 modified = 1600000000987654321;
    QVERIFY(SystemFiles::SetTimes(path, accessed, modified));
    QCOMPARE(SystemFiles::StatusOf(path).accessedNs, accessed);
    QVERIFY(SystemFiles::SetTimes(path, std::nullopt, modified - 1000000000));
    const SystemFiles::Status status = SystemFiles::StatusOf(path);
    QCOMPARE(status.accessedNs, accessed);
    QCOMPARE(status.modifiedNs, modified - 1000000000);
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestSystemFiles)
#include "test_system_files.moc"
