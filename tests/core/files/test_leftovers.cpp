/*
 * Tests how the program's own leftover temporary files are recognised by name and swept from a
 * folder. IsOwnLeftover is checked against a table of names, with two extra base names it must
 * also accept. RemoveOwnLeftovers runs twice on one temporary folder, and only the three own
 * regular files may go.
 */
#include "core/files/leftovers.h"
#include "test_files.h"
#include "test_main.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestLeftovers : public QObject {
  Q_OBJECT

private slots:
  // The rows pin the exact shape of a leftover. A known base name needs exactly six characters
  // after it, as the five and seven character rows show. A hidden name must carry the marker. The
  // last row shows that only the base names passed in count.
  void recognisedByTheirExactName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    QTest::newRow("index being saved") << "_INDEX.INI.a1B2c3" << true;
    QTest::newRow("document copied in") << ".2024-12-14 ECHO.PDF.quorvane-Xy12Zq" << true;
    QTest::newRow("note of an earlier version") << ".quorvane-AbC123.rtf" << true;
    QTest::newRow("list being saved") << "DOCTEURS.TXT.Qw3Rt5" << true;
    QTest::newRow("settings being saved") << "Quorvane@accueil.INI.zZ9yY8" << true;
    QTest::newRow("the index itself") << "_INDEX.INI" << false;
    QTest::newRow("a copy made by hand") << "_INDEX.INI.backup" << false;
    QTest::newRow("five characters") << "_INDEX.INI.a1B2c" << false;
    QTest::newRow("seven characters") << "_INDEX.INI.a1B2c3d" << false;
    QTest::newRow("a document") << "2024-12-14 ECHO.PDF" << false;
    QTest::newRow("another program's hidden file") << ".~lock.lettre.odt#" << false;
    QTest::newRow("not hidden") << "ECHO.PDF.quorvane-Xy12Zq" << false;
    QTest::newRow("list of someone else") << "AUTRE.TXT.Qw3Rt5" << false;
  }
  void recognisedByTheirExactName() {
    QFETCH(QString, name);
    QFETCH(bool, ours);
    QCOMPARE(IsOwnLeftover(name, {"DOCTEURS.TXT", "Quorvane@accueil.INI"}), ours);
  }

  // Only ours, only old ones, only files: a link or folder of that name, and
  // anything younger than the cutoff, stay.
  void removesOnlyOldOwnFiles() {
    QTemporaryDir dir;
    const QStringList ours{"_INDEX.INI.a1B2c3", ".ECHO.PDF.quorvane-Xy12Zq",
                           ".quorvane-AbC123.rtf"};
    const QStringList theirs{"_INDEX.INI", "_INDEX.INI.backup", "ECHO.PDF", ".hidden"};
    for (const QString& name : ours + theirs)
      WriteFile(dir.filePath(name), "x");
    // The link is named like an index being saved, so only its being a link keeps it.
    QVERIFY(QFile::link(dir.filePath("ECHO.PDF"), dir.filePath("_INDEX.INI.LiNk01")));
    QVERIFY(QDir().mkdir(dir.filePath("_INDEX.INI.DiR001")));

    // Nothing is old enough yet: another desk could still be writing them.
    QCOMPARE(RemoveOwnLeftovers(dir.path(), QDateTime::currentDateTime().addSecs(-3600)), 0);
    // With the cutoff a minute ahead, every file written above is older than it. The count of 3 is
    // just the own list, so the link and the folder are not counted.
    QCOMPARE(RemoveOwnLeftovers(dir.path(), QDateTime::currentDateTime().addSecs(60)), 3);
    const QStringList left =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                       QDir::Name);
    QCOMPARE(left, (QStringList{".hidden", "ECHO.PDF", "_INDEX.INI", "_INDEX.INI.DiR001",
                                "_INDEX.INI.LiNk01", "_INDEX.INI.backup"}));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestLeftovers)
#include "test_leftovers.moc"
