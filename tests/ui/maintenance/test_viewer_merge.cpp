/*
 * Runs the viewer's folder merge end to end on a shown window. It builds a temporary data folder
 * with two near-identical patient folders and one unrelated folder, then wires an AppContext with
 * a scripted prompter, a fixed clock and a recording shell that uses the real trash. Typing in NOM
 * filters ListBox1, and a synthetic drag-enter and drop on the list's viewport starts the merge;
 * the prompter answers its confirmations. The first test then checks the files on disk, the trash,
 * the console memo and the re-searched list. The second test checks that the refresh action finds
 * a folder made behind the program's back.
 */
#include "core/clock/clock.h"
#include "core/patients/folder_name_index.h"
#include "platform/shell/trash_linux.h"
#include "recording_platform.h"
#include "scripted_prompter.h"
#include "test_files.h"
#include "ui/app_context.h"
#include "ui/filing/viewer_left_column.h"
#include "ui/maintenance/folder_merge.h"
#include "ui/prefix/prefix_dialog.h"
#include "ui/viewer/viewer_window.h"

#include "test_main.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTest>

#include <memory>

// The maintenance as the program wires it: the viewer window on an X server,
// its left column, ListBox1 in JvCaptionPanel3 and the console strip Memo1.
class TestViewerMerge : public QObject {
  Q_OBJECT

private slots:
  // DUPOND is the source and DUPONT the target; the result is read from the files, the prompter's
  // records, the memo and the list.
  void mergeTwoFoldersInTheViewer() {
    QTemporaryDir root;
    AppState state;
    state.folders.data = root.filePath(QStringLiteral("DATA"));
    state.folders.conf = root.filePath(QStringLiteral("CONF"));
    state.folders.settingsFile = root.filePath(QStringLiteral("user.ini"));
    QDir().mkpath(state.folders.conf);
    const QString dupond = state.folders.data + QStringLiteral("/DUPOND MARIE 01-02-1985");
    const QString dupont = state.folders.data + QStringLiteral("/DUPONT MARIE 01-02-1985");
    // The source holds a top-level file, a nested file and its own index, so the merge must carry
    // subfolders and choose between two _INDEX.INI files.
    WriteFile(dupond + QStringLiteral("/2019 écho.pdf"), "echo");
    WriteFile(dupond + QStringLiteral("/courriers/lettre.rtf"), "{\\rtf1 lettre}");
    WriteFile(dupond + QStringLiteral("/_INDEX.INI"), "[IDENTITE]\r\nNOM=DUPOND\r\n");
    // The target has only an index, with a different NOM, so the later check shows whose index
    // survives.
    WriteFile(dupont + QStringLiteral("/_INDEX.INI"), "[IDENTITE]\r\nNOM=DUPONT\r\n");
    // It does not match "DUP", so the filter must leave exactly two entries.
    QDir().mkpath(state.folders.data + QStringLiteral("/DURAND PAUL"));

    ScriptedPrompter prompter;
    ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
    PlatformServices platform;
    auto shell = std::make_unique<RecordingShellServices>();
    // The source folder is expected to land in the freedesktop home trash, which is checked after
    // the merge.
    shell->useRealTrash();
    // This raw pointer is taken before ownership moves into platform, so the recorded opens can
    // still be read at the end.
    RecordingShellServices* shellSeen = shell.get();
    platform.shell = std::move(shell);
    AppContext context{state, prompter, clock, platform};
    auto viewer = std::make_unique<ViewerWindow>(context);
    context.viewer = viewer.get();
    auto dialog = std::make_unique<PrefixDialog>(context);
    context.prefixDialog = dialog.get();
    InstallLeftColumn(*viewer, context);
    viewer->show();
    // Item rectangles, and so the press and drop positions, only mean something once the window is
    // laid out and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));

    auto* nom = viewer->findChild<QComboBox*>(QStringLiteral("NOM"));
    auto* list = viewer->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    auto* memo = viewer->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    // The controller is looked up as a child of the list, and the lookup is skipped when the list
    // is missing, so the single QVERIFY covers all four lookups.
    auto* merge = list ? list->findChild<FolderMergeController*>() : nullptr;
    QVERIFY(nom && list && memo && merge);
    QVERIFY(viewer->findChild<QWidget*>(QStringLiteral("JvCaptionPanel3"))->isAncestorOf(list));

    nom->setFocus();
    // "DUP" matches DUPOND and DUPONT, which are listed in that order, so row 0 is the source.
    QTest::keyClicks(nom, QStringLiteral("DUP"));
    QCOMPARE(list->count(), 2);
    list->setCurrentRow(0);

    // The menu on a right press: the target folder from the current entry.
    const QPoint second = list->visualItemRect(list->item(1)).center();
    // The press is on the second item, yet the current row and the target stay on the first: a
    // right press opens the menu without moving the selection.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, second);
    auto* popup = list->findChild<QMenu*>(QStringLiteral("Popup_ListBox1"));
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(state.target.folder(), dupond);
    popup->close();

    // DUPOND dragged with the bar under DUPONT (below the last entry).
    prompter.confirmAnswers << true << true;
    QSignalSpy ended(merge, &FolderMergeController::mergeEnded);
    // This point lies 10 pixels right of and below the last item's bottom-left corner, so it falls
    // under the last entry and the drop resolves to DUPONT.
    const QPoint below = list->visualItemRect(list->item(1)).bottomLeft() + QPoint(10, 10);
    // The MIME data is left empty, so only the position carries the drop target.
    QMimeData mime;
    QDragEnterEvent enter(below, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    // The enter event is sent before the drop, giving the viewport the usual enter-then-drop
    // sequence.
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDropEvent drop(QPointF(below), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    QTRY_COMPARE_WITH_TIMEOUT(prompter.confirmations.size(), 2, 10000);
    // The merge may already be over by the time both confirmations are recorded, so the memo is
    // only required visible while it still runs.
    if (merge->isMerging())
      QVERIFY(memo->isVisible());
    QVERIFY(ended.wait(30000));

    QVERIFY2(prompter.errors.isEmpty(), qPrintable(prompter.errors.join('|')));
    QCOMPARE(
        prompter.confirmations.first(),
        QStringLiteral("DUPOND MARIE 01-02-1985\r\r === VERS ===> \r\rDUPONT MARIE 01-02-1985"));
    QCOMPARE(ReadFile(dupont + QStringLiteral("/2019 écho.pdf")), QByteArray("echo"));
    QCOMPARE(ReadFile(dupont + QStringLiteral("/courriers/lettre.rtf")),
             QByteArray("{\\rtf1 lettre}"));
    // The target's own index is unchanged, so the source's _INDEX.INI did not overwrite it.
    QCOMPARE(ReadFile(dupont + QStringLiteral("/_INDEX.INI")),
             QByteArray("[IDENTITE]\r\nNOM=DUPONT\r\n"));
    QVERIFY(!QFileInfo::exists(dupond));
    QVERIFY(QFileInfo::exists(FreedesktopTrash::homeTrashFolder() +
                              QStringLiteral("/files/DUPOND MARIE 01-02-1985/2019 écho.pdf")));
    QVERIFY(memo->isHidden());
    // After the merge the memo is hidden but keeps its log, which names the moved file.
    QVERIFY2(memo->toPlainText().contains(QStringLiteral("lettre.rtf")),
             qPrintable(memo->toPlainText()));
    // The list was searched again: only the target is left.
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("DUPONT MARIE 01-02-1985"));
    // No document was opened through the shell during the merge.
    QVERIFY(shellSeen->opens.isEmpty());
    QVERIFY(prompter.unexpected.isEmpty());

    // The viewer is destroyed while the dialog it may reach through the context still exists. The
    // dialog's pointer is then cleared before its unique_ptr goes at scope end.
    viewer.reset();
    context.prefixDialog = nullptr;
  }

  // "&Raffraichir" reads the data folder again: a folder another computer
  // made shows though nothing told the program of it.
  void refreshReadsTheFolderAgain() {
    QTemporaryDir root;
    AppState state;
    state.folders.data = root.filePath(QStringLiteral("DATA"));
    state.folders.conf = root.filePath(QStringLiteral("CONF"));
    state.folders.settingsFile = root.filePath(QStringLiteral("user.ini"));
    QDir().mkpath(state.folders.conf);
    QDir().mkpath(state.folders.data + QStringLiteral("/DUPONT MARIE"));
    ScriptedPrompter prompter;
    ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
    PlatformServices platform;
    platform.shell = std::make_unique<RecordingShellServices>();
    AppContext context{state, prompter, clock, platform};
    // With an index that follows only the program's own changes, a folder made directly on disk
    // can only appear through the refresh action.
    context.patientFolderIndex = std::make_shared<FolderNameIndex>(
        std::make_shared<FolderSource>(), FolderIndexOptions::OwnChangesOnly());
    auto viewer = std::make_unique<ViewerWindow>(context);
    context.viewer = viewer.get();
    auto dialog = std::make_unique<PrefixDialog>(context);
    context.prefixDialog = dialog.get();
    InstallLeftColumn(*viewer, context);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
    auto* nom = viewer->findChild<QComboBox*>(QStringLiteral("NOM"));
    auto* list = viewer->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    auto* refresh = viewer->findChild<QAction*>(QStringLiteral("DossierPatient_Update"));
    QVERIFY(nom && list && refresh);

    nom->setFocus();
    QTest::keyClicks(nom, QStringLiteral("DUP"));
    QCOMPARE(list->count(), 1);
    // The folder is made directly on disk, so the shown list does not change yet.
    QVERIFY(QDir().mkpath(state.folders.data + QStringLiteral("/DUPRE ZOE")));
    refresh->trigger();
    // The list is polled until the refresh has re-read the folder. DUPRE ZOE sorts after DUPONT
    // MARIE, so it becomes row 1.
    QTRY_COMPARE(list->count(), 2);
    QCOMPARE(list->item(1)->text(), QStringLiteral("DUPRE ZOE"));
    QVERIFY(prompter.unexpected.isEmpty());

    viewer.reset();
    context.prefixDialog = nullptr;
  }
};

QUORVANE_TEST_MAIN(TestViewerMerge)
#include "test_viewer_merge.moc"
