/*
 * Tests the helpers behind merging one patient folder into another: picking source and target rows
 * from a drop in a list, wording the questions, checking both folders, building the argument list
 * for an external copy, checking that copy item by item, judging its outcome, and deciding which
 * folder may then be removed. Tests that touch the disk each build their own folders under a
 * QTemporaryDir with WriteFile, so the helpers meet real files, links and missing paths. The slots
 * follow a merge's own order: the drop, the question, the folder checks, the copy, its
 * verification and outcome, and the removal check.
 */
#include "core/patients/merge_plan.h"
#include "test_files.h"

#include "test_main.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QTest>

#include <utility>

class TestMergePlan : public QObject {
  Q_OBJECT

private slots:
  // Five entries A..E; the bar stands along the top edge of the entry at the
  // drop point, the target is the entry above it.
  void rowsOfADrop_data() {
    // Row of the dragged entry, or -1 when none is current.
    QTest::addColumn<int>("current");
    // Row under the drop point; a value equal to the row count (5) or -1 means below the last
    // entry.
    QTest::addColumn<int>("atPoint");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<int>("target");
    // The bar is along the top edge of D (row 3), so the entry above it, C (row 2), becomes the
    // target.
    QTest::newRow("B dropped on D merges into C") << 1 << 3 << true << 2;
    // Row 5 does not exist in a five-row list, so the bar is under E and E (row 4) is the target.
    QTest::newRow("dropped below the last merges into it") << 1 << 5 << true << 4;
    QTest::newRow("no entry under the point counts as below") << 1 << -1 << true << 4;
    // The bar above A has no entry above it, so there is no merge and the target is -1.
    QTest::newRow("on the first entry there is no target") << 3 << 0 << false << -1;
    QTest::newRow("no current entry") << -1 << 3 << false << -1;
    // Source and target are both row 2 here and the row helper still reports a merge;
    // CheckMergeFolders is what refuses the same folder on both sides.
    QTest::newRow("bar just under the source designates itself") << 2 << 3 << true << 2;
  }
  void rowsOfADrop() {
    QFETCH(int, current);
    QFETCH(int, atPoint);
    QFETCH(bool, merge);
    QFETCH(int, target);
    // The third argument is the number of entries, five as in the rows above.
    const MergeRows rows = MergeRowsForDrop(current, atPoint, 5);
    QCOMPARE(rows.merge, merge);
    QCOMPARE(rows.targetRow, target);
    // The source row echoes the current row only when a merge results; otherwise it is -1 as well.
    QCOMPARE(rows.sourceRow, merge ? current : -1);
  }

  void textsOfTheQuestions() {
    QCOMPARE(DropUnderFirstNameMessage(),
             QStringLiteral("Vous devez placer la barre \"SOUS\" le premier Nom"));
    // The names are joined by an arrow with two carriage returns on each side, with no case
    // change.
    QCOMPARE(MergeConfirmationText(QStringLiteral("DUPOND MARIE"), QStringLiteral("DUPONT MARIE")),
             QStringLiteral("DUPOND MARIE\r\r === VERS ===> \r\rDUPONT MARIE"));
    // A name holding a substitution mark is shown as it is.
    QCOMPARE(MergeConfirmationText(QStringLiteral("A %1"), QStringLiteral("B %2")),
             QStringLiteral("A %1\r\r === VERS ===> \r\rB %2"));
    // Only ASCII letters are upper-cased: "données" becomes "DONNéES" and "Hélène" becomes
    // "HéLèNE", so accented letters keep their lower-case form.
    QCOMPARE(DeleteSourceQuestion(QStringLiteral("/srv/données/Dupond Hélène")),
             QStringLiteral("Détruire le dossier source = /SRV/DONNéES/DUPOND HéLèNE ?"));
  }

  // The copy takes every item of the source's top level but the folder's
  // own index (in any case, as a share from Windows matches it), its lock
  // and the program's leftovers; paths go as arguments, never to a shell.
  void copyTakesAllButTheIndex() {
    QTemporaryDir data;
    // A source name holding a quote, semicolon and command text; the expected arguments below
    // carry it unchanged inside each path.
    const QString source = data.filePath(QStringLiteral("A \"; rm -rf ~; '"));
    // A target whose name begins with '-' would read as an option if passed alone; it is glued to
    // --target-directory= below.
    const QString target = data.filePath(QStringLiteral("-B"));
    WriteFile(source + QStringLiteral("/lettre.pdf"), "x");
    // A hidden file is copied like any other.
    WriteFile(source + QStringLiteral("/.cache"), "");
    WriteFile(source + QStringLiteral("/_INDEX.INI"), "[A]");
    // The index is left out in both cases, so two spellings of the same name both stay behind.
    WriteFile(source + QStringLiteral("/_index.ini"), "[a]");
    WriteFile(source + QStringLiteral("/.quorvane-index.lock"), "1\nquorvane\nposte\n");
    // A leftover whose name only begins with the index name is left out as well.
    WriteFile(source + QStringLiteral("/_INDEX.INI.a1B2c3"), "half");
    // An index inside a sub-folder travels with that sub-folder, since only top-level items are
    // filtered.
    WriteFile(source + QStringLiteral("/sous/_INDEX.INI"), "not the folder's own");
    QCOMPARE(CopyProgram(), QStringLiteral("cp"));
    // The items follow "--" in name order, each as a full path, so no item name can be taken for
    // an option; --backup=numbered makes cp keep target files it would overwrite under numbered
    // names.
    QCOMPARE(CopyArguments(source, target),
             (QStringList{"--recursive", "--verbose", "--force", "--backup=numbered",
                          "--preserve=timestamps", "--target-directory=" + target, "--",
                          source + "/.cache", source + "/lettre.pdf", source + "/sous"}));

    QTemporaryDir indexOnly;
    WriteFile(indexOnly.filePath(QStringLiteral("_INDEX.INI")), "[X]");
    // With nothing left to copy the list is empty rather than holding only options.
    QVERIFY(CopyArguments(indexOnly.path(), target).isEmpty());
  }

  void foldersCheckedBeforeAnything() {
    QTemporaryDir data;
    const QString a = data.filePath(QStringLiteral("A"));
    const QString b = data.filePath(QStringLiteral("B"));
    const QString link = data.filePath(QStringLiteral("LIEN VERS A"));
    QVERIFY(QDir().mkpath(a));
    QVERIFY(QDir().mkpath(b));
    // A symbolic link to A in the same data folder, used to check that a link resolving to the
    // source is caught.
    QVERIFY(QFile::link(a, link));

    QVERIFY(CheckMergeFolders(a, b).ok());
    const Result self = CheckMergeFolders(a, a);
    QVERIFY(!self.ok());
    QVERIFY2(self.error().contains(QStringLiteral("même dossier")), qPrintable(self.error()));
    // The link resolves to A, so source and target are one folder and the check fails.
    QVERIFY(!CheckMergeFolders(link, a).ok());
    // A folder that is a link, to a folder outside the data folder here:
    // refused before anything is touched, on either side.
    const QString outside = data.filePath(QStringLiteral("AILLEURS"));
    const QString away = data.filePath(QStringLiteral("LIEN DEHORS"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QFile::link(outside, away));
    // The outside link is tried once as source and once as target; each time the message names the
    // link and the folder it leads to.
    for (const auto& [from, to] : {std::pair{away, b}, std::pair{a, away}}) {
      const Result linked = CheckMergeFolders(from, to);
      QVERIFY(!linked.ok());
      QVERIFY2(linked.error().contains(QStringLiteral("lien symbolique")) &&
                   linked.error().contains(outside),
               qPrintable(linked.error()));
    }
    // A trailing slash does not hide that both sides are A.
    QVERIFY(!CheckMergeFolders(a + QStringLiteral("/"), a).ok());
    const Result missingSource = CheckMergeFolders(data.filePath(QStringLiteral("X")), b);
    // A missing source and a missing target are told apart by the words "source" and "cible" in
    // the message.
    QVERIFY(missingSource.error().contains(QStringLiteral("source")));
    const Result missingTarget = CheckMergeFolders(a, data.filePath(QStringLiteral("X")));
    QVERIFY(missingTarget.error().contains(QStringLiteral("cible")));
  }

  // The target after a copy, compared item by item with the source.
  void copyVerification_data() {
    // A small command, "remove", "shorten" or "file" followed by a path under the target, that
    // damages the copy before it is checked.
    QTest::addColumn<QString>("damage");
    // Text the error must contain; empty means the check must pass.
    QTest::addColumn<QString>("named");
    QTest::newRow("complete copy") << ""
                                   << "";
    QTest::newRow("file missing") << "remove a.txt"
                                  << "a.txt : absent";
    // The target file is cut from five bytes ("hello") to two ("he"), and the message reports the
    // two octets found.
    QTest::newRow("file cut short") << "shorten a.txt"
                                    << "a.txt : 2 octets";
    // Deep items are reported by their path relative to the folder.
    QTest::newRow("file deep inside missing") << "remove sub/deep/x.pdf"
                                              << "sub/deep/x.pdf";
    // An empty folder counts as an item even though it holds no file.
    QTest::newRow("empty sub-folder missing") << "remove empty"
                                              << "empty : absent";
    QTest::newRow("hidden file missing") << "remove .hidden"
                                         << ".hidden";
    // The folder "sub" is replaced by a file of the same name, which the check reports as not a
    // folder.
    QTest::newRow("file where a folder was") << "file sub"
                                             << "sub : n'est pas un dossier";
  }
  void copyVerification() {
    QFETCH(QString, damage);
    QFETCH(QString, named);
    QTemporaryDir data;
    const QString source = data.filePath(QStringLiteral("SOURCE"));
    const QString target = data.filePath(QStringLiteral("TARGET"));
    for (const QString& root : {source, target}) {
      WriteFile(root + QStringLiteral("/a.txt"), "hello");
      WriteFile(root + QStringLiteral("/.hidden"), "h");
      WriteFile(root + QStringLiteral("/sub/deep/x.pdf"), "%PDF-1.4");
      QVERIFY(QDir().mkpath(root + QStringLiteral("/empty")));
    }
    // An item found only in the target does not fail the check.
    WriteFile(target + QStringLiteral("/only-in-target.txt"), "kept");
    // Each keeps its own index: the copy leaves the source's out.
    WriteFile(source + QStringLiteral("/_INDEX.INI"), "[SOURCE]\r\n");
    // The two indexes differ in content without failing the check, since the index is not
    // compared.
    WriteFile(target + QStringLiteral("/_INDEX.INI"), "[T]\r\n");

    // For the complete row the empty text splits into one empty word, so no branch below runs and
    // the copy stays intact.
    const QStringList words = damage.split(QLatin1Char(' '));
    if (words.first() == QStringLiteral("remove")) {
      const QString path = target + QLatin1Char('/') + words.at(1);
      // Folders and files need different removals; the QVERIFY fails the row if the damage could
      // not be made.
      QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    } else if (words.first() == QStringLiteral("shorten")) {
      WriteFile(target + QLatin1Char('/') + words.at(1), "he");
    } else if (words.first() == QStringLiteral("file")) {
      // The folder is removed first, or writing a file at its path would fail.
      QVERIFY(QDir(target + QLatin1Char('/') + words.at(1)).removeRecursively());
      WriteFile(target + QLatin1Char('/') + words.at(1), "x");
    }

    const Result checked = VerifyMergeCopy(source, target);
    if (named.isEmpty()) {
      QVERIFY2(checked.ok(), qPrintable(checked.error()));
    } else {
      QVERIFY(!checked.ok());
      QVERIFY2(checked.error().contains(named), qPrintable(checked.error()));
    }
  }

  void copyOutcome() {
    QTemporaryDir data;
    const QString source = data.filePath(QStringLiteral("S"));
    const QString target = data.filePath(QStringLiteral("T"));
    WriteFile(source + QStringLiteral("/a.txt"), "abc");
    WriteFile(target + QStringLiteral("/a.txt"), "abc");

    // The arguments are whether the copy ran to its end, its exit code, its output lines, then the
    // source and target folders.
    QVERIFY(MergeCopyOutcome(true, 0, {}, source, target).ok());

    const QStringList complaint{QStringLiteral("cp: cannot overwrite directory")};
    // A non-zero exit fails; the message carries the code, cp's own lines, a note that the source
    // is kept, and both paths.
    const Result failedExit = MergeCopyOutcome(true, 1, complaint, source, target);
    QVERIFY(!failedExit.ok());
    for (const QString& part : {QStringLiteral("code 1"), complaint.first(),
                                QStringLiteral("Le dossier source est conservé."), source, target})
      QVERIFY2(failedExit.error().contains(part), qPrintable(failedExit.error()));

    // A copy that did not run to its end fails even with exit code 0.
    QVERIFY(MergeCopyOutcome(false, 0, {}, source, target)
                .error()
                .contains(QStringLiteral("interrompu")));

    // Exit code 0 is not enough: the files must be there.
    QVERIFY(QFile::remove(target + QStringLiteral("/a.txt")));
    // The folders are checked after a clean exit, so the missing file shows up as "a.txt :
    // absent".
    const Result incomplete = MergeCopyOutcome(true, 0, {}, source, target);
    QVERIFY(!incomplete.ok());
    QVERIFY(incomplete.error().contains(QStringLiteral("a.txt : absent")));
  }

  void onlyPatientFoldersCanBeRemoved() {
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("DATA"));
    // A patient folder with a sub-folder, the latter used below as a folder that is not directly
    // in the data folder.
    QVERIFY(QDir().mkpath(data + QStringLiteral("/DUPONT MARIE/sub")));
    // A sibling of the data folder, reachable from it only through "..".
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("OTHER"))));

    QVERIFY(CheckPatientFolderRemovable(data, data + QStringLiteral("/DUPONT MARIE")).ok());
    // A trailing slash on the data folder and a doubled one in the path still name the same direct
    // child.
    QVERIFY(CheckPatientFolderRemovable(data + QStringLiteral("/"),
                                        data + QStringLiteral("//DUPONT MARIE"))
                .ok());
    // In order: no folder, the data folder itself (bare, with a slash, or through "."), a folder
    // one level too deep, a folder reached through "..", and a folder that does not exist.
    const QStringList refused{QString(),
                              data,
                              data + QStringLiteral("/"),
                              data + QStringLiteral("/."),
                              data + QStringLiteral("/DUPONT MARIE/sub"),
                              data + QStringLiteral("/../OTHER"),
                              data + QStringLiteral("/ABSENT")};
    for (const QString& folder : refused) {
      const Result checked = CheckPatientFolderRemovable(data, folder);
      QVERIFY2(!checked.ok(), qPrintable(folder));
    }
    // For a missing folder the exact message names the path as it was given.
    QCOMPARE(CheckPatientFolderRemovable(data, data + QStringLiteral("/ABSENT")).error(),
             QStringLiteral("Le dossier ") + data + QStringLiteral("/ABSENT n'existe pas"));
    // No data folder at all: nothing is a patient folder.
    QVERIFY(!CheckPatientFolderRemovable(QString(), data + QStringLiteral("/DUPONT MARIE")).ok());
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestMergePlan)
#include "test_merge_plan.moc"
