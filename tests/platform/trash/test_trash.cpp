/*
 * Tests FreedesktopTrash::moveToTrash against the freedesktop trash layout. files/ holds the item
 * under a trash name, and info/ holds a matching .trashinfo note with the percent-encoded origin
 * and the deletion time. init points XDG_DATA_HOME at a folder that does not exist yet, inside a
 * fresh temporary root, so each test starts with an empty home trash that the trash must create.
 * CheckTrashInfo checks a note line by line. The tests cover name encoding, whole folders,
 * repeated names, symbolic links, refusals, and an item on a second file system that goes to a
 * per-user trash at that file system's top.
 */
#include "platform/shell/trash_linux.h"
#include "test_files.h"

#include "test_main.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The three lines of a .trashinfo, checked field by field.
void CheckTrashInfo(const QString& infoFile, const QByteArray& expectedPath,
                    const QDateTime& before) {
  // Three lines, each ending in '\n', split into four parts, and the last part is empty.
  const QList<QByteArray> lines = ReadFile(infoFile).split('\n');
  QCOMPARE(lines.size(), 4); // the last line ends with a newline
  QCOMPARE(lines.at(0), QByteArray("[Trash Info]"));
  QCOMPARE(lines.at(1), QByteArray("Path=") + expectedPath);
  QVERIFY(lines.at(2).startsWith("DeletionDate="));
  // mid(13) drops the 13 characters of "DeletionDate=". What remains must be 19 characters,
  // "yyyy-MM-ddThh:mm:ss", with no time zone or fraction of a second.
  const QString stamp = QString::fromLatin1(lines.at(2).mid(13));
  QCOMPARE(stamp.size(), 19);
  const QDateTime when = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-ddThh:mm:ss"));
  QVERIFY2(when.isValid(), qPrintable(stamp));
  // The stamp keeps whole seconds, so it can read up to one second earlier than "before"; for
  // example, before at 10:00:00.700 may be stamped 10:00:00. The upper bound has the same
  // one-second allowance.
  QVERIFY(when >= before.addSecs(-1) && when <= QDateTime::currentDateTime().addSecs(1));
  QCOMPARE(lines.at(3), QByteArray());
}

} // namespace

class TestTrash : public QObject {
  Q_OBJECT

private slots:
  void init() {
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    // Not created: the trash must make $XDG_DATA_HOME itself.
    m_dataHome = m_root->filePath(QStringLiteral("xdg data"));
    // qputenv changes the whole process's environment, so everything run after init uses this
    // trash home; the "blocked" refusal row overrides it for that row only.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome));
  }

  void itemGoesToHomeTrashWithItsNote_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QByteArray>("encodedName");
    // Expected encodings: a space becomes %20, é becomes its UTF-8 bytes %C3%A9, and "%" becomes
    // %25. In the next row every one of # ? & = + ; ' ( ) is escaped.
    QTest::newRow("plain file") << "RAPPORT.pdf" << false << QByteArray("RAPPORT.pdf");
    QTest::newRow("spaces, accents, percent")
        << "Compte rendu échographie 100%.pdf" << false
        << QByteArray("Compte%20rendu%20%C3%A9chographie%20100%25.pdf");
    QTest::newRow("reserved characters")
        << "a#b?c&d=e+f;g'h(1)" << false << QByteArray("a%23b%3Fc%26d%3De%2Bf%3Bg%27h%281%29");
    // A folder goes as a whole, including a nested subfolder whose name has a space.
    QTest::newRow("patient folder") << "LEFÈVRE HÉLÈNE 01-02-1970" << true
                                    << QByteArray("LEF%C3%88VRE%20H%C3%89L%C3%88NE%2001-02-1970");
  }
  void itemGoesToHomeTrashWithItsNote() {
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(QByteArray, encodedName);
    const QString origin = m_root->filePath(QStringLiteral("DATA"));
    const QString item = origin + QLatin1Char('/') + name;
    if (folder) {
      WriteFile(item + QStringLiteral("/_INDEX.INI"), "[PATIENT]\r\n");
      WriteFile(item + QStringLiteral("/sous dossier/lettre.rtf"), "{\\rtf1}");
    } else {
      WriteFile(item, "contenu");
    }
    const QDateTime before = QDateTime::currentDateTime();

    const Result result = FreedesktopTrash().moveToTrash(item);

    QVERIFY2(result.ok(), qPrintable(result.error()));
    QVERIFY(!QFileInfo::exists(item));
    const QString trash = m_dataHome + QStringLiteral("/Trash");
    const QString trashed = trash + QStringLiteral("/files/") + name;
    if (folder) {
      QCOMPARE(ReadFile(trashed + QStringLiteral("/_INDEX.INI")), QByteArray("[PATIENT]\r\n"));
      QCOMPARE(ReadFile(trashed + QStringLiteral("/sous dossier/lettre.rtf")),
               QByteArray("{\\rtf1}"));
    } else {
      QCOMPARE(ReadFile(trashed), QByteArray("contenu"));
    }
    // Only spaces are escaped in the expected origin, so the test expects the temporary root's
    // path to need no other escapes.
    const QByteArray encodedOrigin = QFile::encodeName(origin).replace(" ", "%20");
    // The note is named after the item plus ".trashinfo", and its Path is the encoded origin, a
    // slash, and the encoded name.
    CheckTrashInfo(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"),
                   encodedOrigin + '/' + encodedName, before);
  }

  // A second item of the same name must not replace the first one's note:
  // both stay restorable to where they came from.
  void sameNameTwiceKeepsBoth() {
    // Two different folders each hold a file named notes.txt, so both go into the trash under the
    // same name.
    const QString first = m_root->filePath(QStringLiteral("A/notes.txt"));
    const QString second = m_root->filePath(QStringLiteral("B/notes.txt"));
    WriteFile(first, "un");
    WriteFile(second, "deux");
    QVERIFY(FreedesktopTrash().moveToTrash(first).ok());
    QVERIFY(FreedesktopTrash().moveToTrash(second).ok());

    const QDir info(m_dataHome + QStringLiteral("/Trash/info"));
    // Exactly two notes must exist. The trash chooses the second trash name itself, so each note
    // is paired with its file by dropping ".trashinfo" rather than by assuming a name.
    const QStringList notes = info.entryList(QDir::Files, QDir::Name);
    QCOMPARE(notes.size(), 2);
    QStringList contents;
    for (const QString& note : notes) {
      const QString trashName = note.chopped(QStringLiteral(".trashinfo").size());
      const QByteArray text = ReadFile(info.filePath(note));
      const QByteArray content = ReadFile(m_dataHome + QStringLiteral("/Trash/files/") + trashName);
      contents << QString::fromLatin1(content);
      // Each note must name the origin of the content it goes with: "un" came from A, and "deux"
      // from B.
      QVERIFY(text.contains(QFile::encodeName(content == "un" ? first : second)));
    }
    contents.sort();
    // Sorting makes the check independent of which note the directory listing gives first.
    QCOMPARE(contents, (QStringList{QStringLiteral("deux"), QStringLiteral("un")}));
  }

  // The link goes to the trash; what it points to stays.
  void symbolicLinkIsTrashedNotItsTarget() {
    const QString target = m_root->filePath(QStringLiteral("cible"));
    WriteFile(target + QStringLiteral("/garde.txt"), "garde");
    const QString link = m_root->filePath(QStringLiteral("lien"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(FreedesktopTrash().moveToTrash(link).ok());
    // After the move, the old path is no longer a link; the target's file is untouched, and
    // files/lien is itself a symbolic link.
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(ReadFile(target + QStringLiteral("/garde.txt")), QByteArray("garde"));
    QVERIFY(QFileInfo(m_dataHome + QStringLiteral("/Trash/files/lien")).isSymLink());
  }

  void refusalsLeaveTheItemInPlace_data() {
    QTest::addColumn<QString>("setup");
    QTest::newRow("trash cannot be made") << "blocked";
    QTest::newRow("item missing") << "missing";
    QTest::newRow("item inside the trash") << "inside";
  }
  void refusalsLeaveTheItemInPlace() {
    QFETCH(QString, setup);
    QString item = m_root->filePath(QStringLiteral("DATA/DUPONT MARIE 03-04-1980"));
    WriteFile(item + QStringLiteral("/scan.pdf"), "pdf");
    if (setup == QLatin1String("blocked")) {
      // $XDG_DATA_HOME under a plain file: no trash can be made on this disk.
      WriteFile(m_root->filePath(QStringLiteral("bloque")), "x");
      qputenv("XDG_DATA_HOME", QFile::encodeName(m_root->filePath(QStringLiteral("bloque/data"))));
    } else if (setup == QLatin1String("missing")) {
      // The "-absent" suffix names a path that was never created.
      item += QStringLiteral("-absent");
    } else {
      // The item is placed inside the home trash's files folder, and trashing it again must be
      // refused.
      const QString inside = m_dataHome + QStringLiteral("/Trash/files/vieux.txt");
      WriteFile(inside, "vieux");
      item = inside;
    }

    const Result result = FreedesktopTrash().moveToTrash(item);

    QVERIFY(!result.ok());
    // Every refusal message starts with this French prefix naming the item, followed by a reason.
    QVERIFY2(result.error().startsWith(
                 QStringLiteral("Impossible de mettre « %1 » à la corbeille : ").arg(item)),
             qPrintable(result.error()));
    // The existence check is skipped for the missing item, which never existed.
    if (setup != QLatin1String("missing")) {
      QVERIFY(QFileInfo::exists(item));
    }
    if (setup == QLatin1String("blocked")) {
      // In the blocked case the folder must keep its contents, not just its name.
      QCOMPARE(ReadFile(item + QStringLiteral("/scan.pdf")), QByteArray("pdf"));
    }
  }

  // An item on another file system goes to that file system's own trash, its
  // note naming it relative to the top of that file system.
  void otherFileSystemUsesItsTopdirTrash() {
    // The test skips unless /dev/shm can be stat'ed and written, lies on a different device
    // (st_dev) from the data home, and has no shared .Trash folder. It only handles the per-user
    // trash.
    const QString shm = QStringLiteral("/dev/shm");
    struct stat shmStat {
    }, homeStat{};
    // init does not create the data home, but stat needs it to exist before the devices can be
    // compared.
    QDir().mkpath(m_dataHome);
    if (::stat("/dev/shm", &shmStat) != 0 || ::access("/dev/shm", W_OK) != 0 ||
        ::stat(QFile::encodeName(m_dataHome).constData(), &homeStat) != 0 ||
        shmStat.st_dev == homeStat.st_dev || QFileInfo::exists(shm + QStringLiteral("/.Trash"))) {
      QSKIP("no writable second file system at /dev/shm");
    }
    // The per-user topdir trash is named ".Trash-" plus the uid. Whether it existed beforehand is
    // noted, so the cleanup removes it only if the test created it.
    const QString ownTrash = shm + QStringLiteral("/.Trash-") + QString::number(::getuid());
    const bool trashExisted = QFileInfo::exists(ownTrash);
    QTemporaryDir away(shm + QStringLiteral("/quorvane-trash-XXXXXX"));
    QVERIFY(away.isValid());
    const QString item = away.filePath(QStringLiteral("scan reçu.pdf"));
    WriteFile(item, "scan");
    const QDateTime before = QDateTime::currentDateTime();

    const Result result = FreedesktopTrash().moveToTrash(item);

    QVERIFY2(result.ok(), qPrintable(result.error()));
    const QString trashed = ownTrash + QStringLiteral("/files/scan reçu.pdf");
    const QString note = ownTrash + QStringLiteral("/info/scan reçu.pdf.trashinfo");
    const QByteArray info = ReadFile(note);
    const QByteArray content = ReadFile(trashed);
    const QFileInfo trashInfo(ownTrash);
    // The cleanup runs before any comparison, because a failing QCOMPARE returns from the test and
    // would otherwise leave files in /dev/shm.
    QFile::remove(trashed);
    QFile::remove(note);
    if (!trashExisted) {
      QDir(ownTrash).removeRecursively();
    }
    QCOMPARE(content, QByteArray("scan"));
    // The per-user trash must be unreadable to group and others.
    QCOMPARE(trashInfo.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // In a topdir trash, Path is relative to /dev/shm: the temporary folder's name, a slash, then
    // the encoded file name, with ç written as %C3%A7.
    const QByteArray relative =
        QFile::encodeName(QFileInfo(away.path()).fileName()) + "/scan%20re%C3%A7u.pdf";
    QVERIFY2(info.contains("\nPath=" + relative + "\n"), info.constData());
    // Only the date of the deletion time is checked here.
    QVERIFY(info.contains("\nDeletionDate=" + before.date().toString(Qt::ISODate).toLatin1()));
  }

private:
  // m_root is replaced in init for each test; m_dataHome is the trash home that init exports.
  std::unique_ptr<QTemporaryDir> m_root;
  QString m_dataHome;
};

QUORVANE_GUILESS_TEST_MAIN(TestTrash)
#include "test_trash.moc"
