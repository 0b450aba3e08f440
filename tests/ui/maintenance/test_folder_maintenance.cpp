/*
 * Drives the patient-folder list's popup menu and its drag-and-drop merge through a real, shown
 * QListWidget over a temporary data folder, checking what the user is asked, what reaches the
 * trash and what stays on disk. Before each test, init points XDG_DATA_HOME into the temporary
 * root so the freedesktop trash lies there too. It builds an AppContext over a scripted prompter
 * and a recording shell, then attaches a FolderListMenu and a FolderMergeController to the same
 * list, sharing a refresh hook that counts its calls and refills the list from disk. Drags are
 * synthetic enter, move and drop events sent to the list's viewport, and merges are awaited
 * through the controller's mergeEnded signal. cleanup restores XDG_DATA_HOME and fails any test
 * that left entries in the prompter's unexpected list.
 */
#include "core/clock/clock.h"
#include "core/patients/folder_name_index.h"
#include "core/patients/merge_plan.h"
#include "core/text/text_rules.h"
#include "platform/shell/trash_linux.h"
#include "recording_platform.h"
#include "scripted_prompter.h"
#include "test_files.h"
#include "ui/app_context.h"
#include "ui/maintenance/console_sink.h"
#include "ui/maintenance/folder_list_menu.h"
#include "ui/maintenance/folder_merge.h"
#include "ui/maintenance/merge_drop_bar.h"

#include "test_main.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QFile>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTest>

#include <memory>

namespace {

// The console strip as a record of what it was told, in order.
class RecordingConsole final : public ConsoleSink {
public:
  // Each call is stored with a "line:" prefix in the same list as show and hide, so the order of
  // lines relative to showing and hiding can be checked.
  void appendLine(const QString& line) override { events << QStringLiteral("line:") + line; }
  void showConsole() override {
    shown = true;
    events << QStringLiteral("show");
  }
  void hideConsole() override {
    shown = false;
    events << QStringLiteral("hide");
  }
  // Keeps only the appended lines and drops the five-character prefix; for example, events
  // {"show", "line:x", "hide"} give {"x"}.
  QStringList lines() const {
    QStringList out;
    for (const QString& e : events)
      if (e.startsWith(QStringLiteral("line:")))
        out << e.mid(5);
    return out;
  }
  // True between a showConsole call and the following hideConsole call.
  bool shown = false;
  QStringList events;
};

// Where an item put into the trash lies, and its note.
// Every file under a folder with its bytes, folders as empty entries; links
// not followed.
QMap<QString, QByteArray> Snapshot(const QString& root) {
  // Keys are paths relative to root, so two snapshots of the same folder compare equal only when
  // the entry names and file bytes match.
  QMap<QString, QByteArray> files;
  // Hidden and System entries are included so that no file escapes the comparison, and
  // NoDotAndDotDot keeps "." and ".." out.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QString relative = QDir(root).relativeFilePath(it.filePath());
    files.insert(relative, it.fileInfo().isFile() ? ReadFile(it.filePath()) : QByteArray());
  }
  return files;
}

// Where an item named name lies under the trash's files folder; with init's XDG_DATA_HOME this is
// inside the test's temporary root.
QString TrashedItem(const QString& name) {
  return FreedesktopTrash::homeTrashFolder() + QStringLiteral("/files/") + name;
}
// The matching .trashinfo note under the trash's info folder; the tests look in it for the Path=
// line.
QString TrashNote(const QString& name) {
  return FreedesktopTrash::homeTrashFolder() + QStringLiteral("/info/") + name +
         QStringLiteral(".trashinfo");
}

} // namespace

// Each private slot is one Qt Test case; every field below is rebuilt by init before each case, so
// no state carries over between cases.
class TestFolderMaintenance : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_root;
  // The DATA folder inside the temporary root; every patient folder in these tests is made here.
  QString m_data;
  AppState m_state;
  // Answers each confirmation from confirmAnswers in order and records confirmations, messages and
  // errors for the checks.
  ScriptedPrompter m_prompter;
  SystemClock m_clock;
  PlatformServices m_platform;
  // Non-owning pointer to the shell services owned by m_platform.shell, taken before the move so
  // tests can read opens and deletions.
  RecordingShellServices* m_shell = nullptr;
  std::unique_ptr<AppContext> m_context;
  std::unique_ptr<QListWidget> m_list;
  RecordingConsole m_console;
  FolderListMenu* m_menu = nullptr;
  // dragAndDrop waits on this controller's mergeEnded signal, and tests read its dragState and
  // isMerging.
  FolderMergeController* m_merge = nullptr;
  // Counts the refresh hook's calls; a count of zero shows that an action ended without asking the
  // list to refresh.
  int m_refreshes = 0;
  // XDG_DATA_HOME as it was before init, put back by cleanup.
  QByteArray m_savedDataHome;

  // The name may hold slashes, so folder("B/lettre.pdf") is a file path inside folder B.
  QString folder(const QString& name) const { return m_data + QLatin1Char('/') + name; }

  // Lists the data folder's entries as the found-folders list would.
  void refill() {
    // Rebuilt from the directories on disk in the order QDir returns them, so the fixture's
    // folders appear as rows A, B, C, D, E at rows 0 to 4.
    m_list->clear();
    for (const QString& name : QDir(m_data).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      m_list->addItem(name);
    // Row 0 becomes current whenever the list is not empty, so a test that picks no row acts on
    // the first folder.
    if (m_list->count() > 0)
      m_list->setCurrentRow(0);
  }

  // The patient folders the searches see.
  QStringList indexed() {
    // The "*" search goes through the context's folder index; because init limits that index to
    // its own changes, an emptied result shows that a removal was done by the code under test.
    return m_context->patientFolders().search(m_data, QStringLiteral("*")).names();
  }

  // The centre of a row's rectangle in viewport coordinates, used as the point that drops onto
  // that row.
  QPoint centreOf(int row) const { return m_list->visualItemRect(m_list->item(row)).center(); }
  // A point 10 px right of and 20 px below the last row's bottom-left, past every entry; the drag
  // state then reports an index equal to the row count. The list needs at least one row.
  QPoint belowLast() const {
    return m_list->visualItemRect(m_list->item(m_list->count() - 1)).bottomLeft() + QPoint(10, 20);
  }

  // Move is offered along with Copy, but the test expects each move to be accepted as a copy.
  void dragOver(const QPoint& pos, const QMimeData& mime) {
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(m_list->viewport(), &move);
    QVERIFY(move.isAccepted());
    QCOMPARE(move.dropAction(), Qt::CopyAction);
  }

  // A whole drag: enter, moves, drop; then waits for the merge to be over.
  void dragAndDrop(const QPoint& pos, const QMimeData& mime) {
    // The spy exists before any event is sent, so an end signalled while the drop is still being
    // handled is counted; exactly one end is expected per drag, within 30 seconds.
    QSignalSpy ended(m_merge, &FolderMergeController::mergeEnded);
    sendDrag(pos, mime);
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.count(), 1);
  }

  // Enter, move and drop, as the desktop sends them; returns at once.
  void sendDrag(const QPoint& pos, const QMimeData& mime) {
    // Each event goes straight to the viewport through sendEvent, so the handlers run before this
    // helper goes on to the next event.
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(m_list->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    dragOver(pos, mime);
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(m_list->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    // The drop bar is expected to be gone before the drop returns, even while the merge still
    // runs.
    QVERIFY(!m_merge->dragState().drawn);
  }

  // The item-model MIME type with an empty payload imitates a drag of one of the list's own
  // entries; the source is chosen by making sourceRow current first.
  void dragEntry(int sourceRow, const QPoint& pos) {
    m_list->setCurrentRow(sourceRow);
    QMimeData mime;
    mime.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
    dragAndDrop(pos, mime);
  }

  // Two folders of the same patient: B misspelt, C the right one.
  void makeMergeFixture() {
    // With B and C, the rows are A0 B1 C2 D3 E4; a drop on D places the bar under C, so C becomes
    // the target.
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("E")})
      QVERIFY(QDir().mkpath(folder(name)));
    WriteFile(folder(QStringLiteral("B/lettre.pdf")), "lettre de B");
    WriteFile(folder(QStringLiteral("B/same.txt")), "version de B");
    // A nested folder with accented names checks that subfolders and non-ASCII names are copied.
    WriteFile(folder(QStringLiteral("B/échos/2024/écho.jpg")), "jpeg");
    // Both folders hold an index with different contents, so the checks can tell whether B's index
    // ever reached C.
    WriteFile(folder(QStringLiteral("B/_INDEX.INI")), "[B]\r\n");
    WriteFile(folder(QStringLiteral("C/same.txt")), "version de C, plus longue");
    WriteFile(folder(QStringLiteral("C/_INDEX.INI")), "[C]\r\n");
    refill();
  }

private slots:
  // A fresh temporary root, trash, context, list, menu and merge controller for each test.
  void init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_data = m_root->filePath(QStringLiteral("DATA"));
    QVERIFY(QDir().mkpath(m_data));
    // A trash of this test's own, on the same disk as the data folder.
    m_savedDataHome = qgetenv("XDG_DATA_HOME");
    // Folder names under the root include a space, so paths with spaces are exercised in the trash
    // too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root->filePath(QStringLiteral("xdg data"))));
    m_state = AppState();
    m_state.folders.data = m_data;
    m_prompter = ScriptedPrompter();
    auto shell = std::make_unique<RecordingShellServices>();
    // Deletions then really move items into the trash that TrashedItem and TrashNote inspect, and
    // are also listed in deletions.
    shell->useRealTrash();
    m_shell = shell.get();
    m_platform.shell = std::move(shell);
    m_context.reset(new AppContext{m_state, m_prompter, m_clock, m_platform});
    // The folder index learns of our own changes only, so that what it
    // shows after a removal comes from the removal itself.
    m_context->patientFolderIndex = std::make_shared<FolderNameIndex>(
        std::make_shared<FolderSource>(), FolderIndexOptions::OwnChangesOnly());
    m_list = std::make_unique<QListWidget>();
    m_list->setObjectName(QStringLiteral("ListBox1"));
    // Extended selection lets the drop select both the source and the target entry, as
    // dropEntriesGeometry checks.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection); // as ListBox1
    m_list->resize(240, 300);
    m_console = RecordingConsole();
    m_refreshes = 0;
    FolderListHooks hooks;
    // The same hook is given to the menu and to the merge controller, so m_refreshes counts
    // refreshes from either.
    hooks.refresh = [this] {
      ++m_refreshes;
      refill();
    };
    m_menu = new FolderListMenu(*m_context, m_list.get(), hooks);
    m_merge = new FolderMergeController(*m_context, m_list.get(), m_console, hooks.refresh);
    m_list->show();
    // Row rectangles and mouse positions used by the drags only mean something once the list is
    // shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
  }

  void cleanup() {
    // On failure, logs every prompt shown and every console event to help find where the run went
    // wrong.
    if (QTest::currentTestFailed())
      qWarning() << "shown:" << m_prompter.all() << "console:" << m_console.events;
    QVERIFY2(m_prompter.unexpected.isEmpty(), qPrintable(m_prompter.unexpected.join('|')));
    m_list.reset();
    m_context.reset();
    // The environment is restored before the temporary root, which holds the trash, is removed.
    qputenv("XDG_DATA_HOME", m_savedDataHome);
    m_root.reset();
  }

  // The popup is found as a child of the list by its object name; its action list includes a
  // separator.
  void popupHoldsItsFiveEntries() {
    QMenu* popup = m_list->findChild<QMenu*>(QStringLiteral("Popup_ListBox1"));
    QVERIFY(popup);
    QStringList names, captions;
    for (QAction* action : popup->actions()) {
      names << action->objectName();
      captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    // Object names and captions are compared separately, with a separator's caption recorded as
    // "-".
    QCOMPARE(names, (QStringList{"OK1", "N3", "ExplorerleDossierPatient1", "Raffraichir",
                                 "Supprimerledossier1"}));
    QCOMPARE(captions,
             (QStringList{"Ranger le Document dans le fichier pointé", "-",
                          "&Explorer le Dossier Patient", "&Raffraichir", "Supprimer le dossier"}));
    // The explore action is also a child of the menu object and carries a "category" property.
    auto* explore = m_menu->findChild<QAction*>(QStringLiteral("DOSSIER_PATIENT_EXPLORE"));
    QVERIFY(explore);
    QCOMPARE(explore->property("category").toString(), QStringLiteral("DOSSIERS"));
  }

  // A right press on C while A is current: A stays current, the target folder
  // names A, and "Supprimer le dossier" asks about A.
  void rightPressKeepsTheCurrentEntry() {
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
      QVERIFY(QDir().mkpath(folder(name)));
    refill();
    // The target is first pointed elsewhere so the check after the right press shows it was set to
    // the current entry A, not left alone or moved to the pressed C.
    m_state.target.pointAt(m_data, QStringLiteral("ailleurs"));
    QTest::mousePress(m_list->viewport(), Qt::RightButton, {}, centreOf(2));
    QCOMPARE(m_list->currentRow(), 0);
    QCOMPARE(m_state.target.folder(), folder(QStringLiteral("A")));
    QTRY_VERIFY(m_menu->popup()->isVisible());
    QTest::mouseRelease(m_list->viewport(), Qt::RightButton, {}, centreOf(2));
    QCOMPARE(m_list->currentRow(), 0);

    // The action is taken before the popup closes and is triggered directly; the queued "Cancel"
    // keeps A on disk and no refresh happens.
    auto* remove = m_menu->popup()->findChild<QAction*>(QStringLiteral("Supprimerledossier1"));
    m_menu->popup()->close();
    m_prompter.confirmAnswers.enqueue(false);
    remove->trigger();
    QCOMPARE(m_prompter.confirmations,
             QStringList{QStringLiteral("Supprimer le dossier => ") + folder("A") + " ?"});
    QVERIFY(QFileInfo(folder("A")).isDir());
    QCOMPARE(m_refreshes, 0);
  }

  void exploreOpensTheFolderOrSaysItVanished() {
    QVERIFY(QDir().mkpath(folder(QStringLiteral("DUPONT MARIE 01-02-1985"))));
    QVERIFY(QDir().mkpath(folder(QStringLiteral("DURAND ANNE"))));
    refill();
    m_list->setCurrentRow(1);
    // Opens the current entry through the shell and points the target at it.
    m_menu->openPointedFolder();
    QCOMPARE(m_shell->opens, QStringList{folder(QStringLiteral("DURAND ANNE"))});
    QCOMPARE(m_state.target.folder(), folder(QStringLiteral("DURAND ANNE")));

    // The list still shows the removed folder, so the second call finds it gone, shows one message
    // and opens nothing.
    QVERIFY(QDir(folder(QStringLiteral("DURAND ANNE"))).removeRecursively());
    m_menu->openPointedFolder();
    QCOMPARE(m_shell->opens.size(), 1);
    QCOMPARE(m_prompter.messages,
             QStringList{QStringLiteral("Le dossier ") + folder(QStringLiteral("DURAND ANNE")) +
                         QStringLiteral(" n'existe pas")});

    // With an empty list there is no current entry: no message is added and nothing is opened.
    m_list->clear();
    m_menu->openPointedFolder();
    QCOMPARE(m_prompter.messages.size(), 1);
    QCOMPARE(m_shell->opens.size(), 1);
  }

  // Runs the deletion once answering OK and once answering Cancel.
  void deleteGoesToTheTrashOnOkOnly_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }
  void deleteGoesToTheTrashOnOkOnly() {
    QFETCH(bool, answer);
    const QString name = QStringLiteral("DUPONT Hélène 01-02-1985");
    WriteFile(folder(name + QStringLiteral("/lettre.pdf")), "lettre");
    refill();
    // The index sees the folder before the deletion, so an empty result afterwards comes from the
    // deletion.
    QCOMPARE(indexed(), QStringList{name});
    m_state.target.pointAt(m_data, name);
    m_prompter.confirmAnswers.enqueue(answer);
    m_menu->deletePointedFolder();
    QCOMPARE(indexed().isEmpty(), answer);
    QCOMPARE(m_prompter.confirmations,
             QStringList{QStringLiteral("Supprimer le dossier => ") + folder(name) + " ?"});
    QCOMPARE(QFileInfo::exists(folder(name)), !answer);
    // The folder goes to the trash whole: its letter lies under the folder's own name in files.
    QCOMPARE(QFileInfo::exists(TrashedItem(name + QStringLiteral("/lettre.pdf"))), answer);
    QCOMPARE(QFileInfo::exists(TrashNote(name)), answer);
    if (answer) {
      // The note must hold the folder's original path in the trash's encoded form, on a line of
      // its own.
      QVERIFY(ReadFile(TrashNote(name))
                  .contains("Path=" + FreedesktopTrash::encodeTrashPath(folder(name)) + "\n"));
      QCOMPARE(m_refreshes, 1);
      // The refresh refills from disk, where the folder no longer exists, which leaves the list
      // empty.
      QCOMPARE(m_list->count(), 0);
    } else {
      QCOMPARE(m_refreshes, 0);
    }
    QVERIFY(m_prompter.errors.isEmpty());
  }

  // A trash that cannot be made: the folder stays and the user is told.
  void deleteRefusedByTheTrashKeepsTheFolder() {
    // A regular file at this path makes any folder under it impossible to create, so the trash
    // cannot be made below it.
    WriteFile(m_root->filePath(QStringLiteral("not a folder")), "x");
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root->filePath(QStringLiteral("not a folder/d"))));
    WriteFile(folder(QStringLiteral("DURAND ANNE/lettre.pdf")), "lettre");
    m_state.target.pointAt(m_data, QStringLiteral("DURAND ANNE"));
    m_prompter.confirmAnswers.enqueue(true);
    m_menu->deletePointedFolder();
    // Put back right after the deletion, so only that call sees the impossible trash location.
    qputenv("XDG_DATA_HOME", saved);
    QVERIFY(QFileInfo::exists(folder(QStringLiteral("DURAND ANNE/lettre.pdf"))));
    QCOMPARE(m_prompter.errors.size(), 1);
    QVERIFY2(m_prompter.errors.first().contains(QStringLiteral("n'a pas été supprimé")),
             qPrintable(m_prompter.errors.first()));
  }

  // A target that is not a patient folder is never sent anywhere.
  void deleteRefusesWhatIsNoPatientFolder_data() {
    // Each value is the name given to pointAt as the target inside the data folder.
    QTest::addColumn<QString>("value");
    QTest::newRow("no target") << QString();
    // "." and ".." name the data folder itself and its parent.
    QTest::newRow("the data folder itself") << QStringLiteral(".");
    QTest::newRow("above the data folder") << QStringLiteral("..");
    QTest::newRow("vanished") << QStringLiteral("PARTI");
  }
  void deleteRefusesWhatIsNoPatientFolder() {
    QFETCH(QString, value);
    WriteFile(folder(QStringLiteral("DURAND ANNE/lettre.pdf")), "lettre");
    m_state.target.pointAt(m_data, value);
    m_menu->deletePointedFolder();
    // Each case is refused before any confirmation: one message, no deletion recorded, the real
    // patient folder intact.
    QVERIFY(m_prompter.confirmations.isEmpty());
    QCOMPARE(m_prompter.messages.size(), 1);
    QVERIFY(m_shell->deletions.isEmpty());
    QVERIFY(QFileInfo::exists(folder(QStringLiteral("DURAND ANNE/lettre.pdf"))));
  }

  void dropBarFollowsThePointer() {
    for (const char* name : {"A", "B", "C"})
      QVERIFY(QDir().mkpath(folder(name)));
    refill();
    QMimeData mime;
    mime.setText(QStringLiteral("x"));
    // Any MIME data is accepted here; plain text at row 1 is enough to show the bar.
    QDragEnterEvent enter(centreOf(1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_list->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QWidget* bar = m_list->viewport()->findChild<QWidget*>(QStringLiteral("DropBar"));
    QVERIFY(bar);
    QVERIFY(bar->isVisible());
    // The bar is 2 px high and sits on the top edge of the row under the pointer, whose index the
    // drag state holds.
    QCOMPARE(bar->height(), 2);
    QCOMPARE(bar->y(), m_list->visualItemRect(m_list->item(1)).top());
    QCOMPARE(m_merge->dragState().index, 1);

    dragOver(centreOf(2), mime);
    QCOMPARE(bar->y(), m_list->visualItemRect(m_list->item(2)).top());
    dragOver(belowLast(), mime);
    QCOMPARE(m_merge->dragState().index, 3);
    // Below the last row, the index equals the row count (3) and the bar sits one pixel under the
    // last row, since QRect::bottom is the last pixel inside it.
    QCOMPARE(bar->y(), m_list->visualItemRect(m_list->item(2)).bottom() + 1);
    // Moving the pointer reuses the same bar instead of adding another.
    QCOMPARE(m_list->viewport()->findChildren<QWidget*>(QStringLiteral("DropBar")).size(), 1);

    // Leaving the viewport hides the bar and clears the drawn flag.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(m_list->viewport(), &leave);
    QVERIFY(!bar->isVisible());
    QVERIFY(!m_merge->dragState().drawn);
  }

  // Checks DropEntries alone on a list filled with names only, with no folders on disk.
  void dropEntriesGeometry_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("where"); // "row n" or "below"
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("target");
    // A bar above the first entry has no entry above it, so no merge.
    QTest::newRow("on the first entry") << 3 << "row 0" << false << "";
    // With B current, a drop on D (row 3) puts the bar above D; the target is the entry above the
    // bar, C.
    QTest::newRow("B on D merges into C") << 1 << "row 3" << true << "C";
    // Below the last row, the target is the last entry, E.
    QTest::newRow("below the last") << 1 << "below" << true << "E";
    // Current row -1 means no source, so even a valid position gives no merge.
    QTest::newRow("no current entry") << -1 << "row 3" << false << "";
  }
  void dropEntriesGeometry() {
    QFETCH(int, current);
    QFETCH(QString, where);
    QFETCH(bool, merge);
    QFETCH(QString, target);
    for (const char* name : {"A", "B", "C", "D", "E"})
      m_list->addItem(name);
    // ClearAndSelect leaves only the current row selected before the drop.
    m_list->setCurrentRow(current, QItemSelectionModel::ClearAndSelect);
    const QPoint pos =
        where == QStringLiteral("below") ? belowLast() : centreOf(where.mid(4).toInt());
    const DropResult result = DropEntries(m_list.get(), pos);
    QCOMPARE(result.merge, merge);
    QCOMPARE(result.target, target);
    // On a merge the source keeps its selection and the target is selected too.
    if (merge) {
      QCOMPARE(result.source, m_list->item(current)->text());
      QVERIFY(m_list->item(current)->isSelected());
      QVERIFY(m_list->findItems(target, Qt::MatchExactly).first()->isSelected());
    }
  }

  // The bar above the first entry is refused with a message alone: no question, no index removed,
  // nothing deleted.
  void dropOnTheFirstEntryTouchesNothing() {
    makeMergeFixture();
    dragEntry(1, centreOf(0));
    QCOMPARE(m_prompter.messages,
             QStringList{QStringLiteral("Vous devez placer la barre \"SOUS\" le premier Nom")});
    QVERIFY(m_prompter.confirmations.isEmpty());
    QVERIFY(QFileInfo::exists(folder(QStringLiteral("B/_INDEX.INI"))));
    QVERIFY(m_shell->deletions.isEmpty());
  }

  // B dragged onto D: everything of B lands in C, C keeps its index, B's
  // index and then B itself go to the trash.
  void fullMergeIntoTheEntryAbove() {
    makeMergeFixture();
    QCOMPARE(indexed(), (QStringList{"A", "B", "C", "D", "E"}));
    // An old modification time on B's letter checks that the copy keeps file times.
    const QDateTime old(QDate(2003, 4, 5), QTime(6, 7, 8));
    {
      QFile letter(folder(QStringLiteral("B/lettre.pdf")));
      QVERIFY(letter.open(QIODevice::ReadWrite));
      // The scope closes the file before the drag begins.
      QVERIFY(letter.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // The first OK accepts the merge, the second the source's deletion.
    m_prompter.confirmAnswers << true << true;
    QSignalSpy ended(m_merge, &FolderMergeController::mergeEnded);
    m_list->setCurrentRow(1);
    QMimeData mime;
    // sendDrag is used instead of dragAndDrop so the spy exists first and the state can be checked
    // while the copy still runs.
    sendDrag(centreOf(3), mime);
    // The questions come once the drop has returned; when the second one
    // has been answered while the copy still runs, the source is still
    // there, waiting for the copy's end.
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter.confirmations.size(), 2, 10000);
    // A fast copy may already have ended once both answers are given, so the mid-copy checks run
    // only while the controller is still merging.
    if (m_merge->isMerging()) {
      QVERIFY(m_console.shown);
      QVERIFY(QFileInfo::exists(folder(QStringLiteral("B"))));
    }
    QVERIFY(ended.wait(30000));

    // The first question joins the source and target names with carriage returns; the second names
    // the source path passed through UpperAZ.
    QCOMPARE(m_prompter.confirmations,
             (QStringList{QStringLiteral("B\r\r === VERS ===> \r\rC"),
                          QStringLiteral("Détruire le dossier source = ") + UpperAZ(folder("B")) +
                              QStringLiteral(" ?")}));
    QVERIFY2(m_prompter.errors.isEmpty(), qPrintable(m_prompter.errors.join('|')));
    QVERIFY(m_prompter.messages.isEmpty());

    QCOMPARE(ReadFile(folder(QStringLiteral("C/lettre.pdf"))), QByteArray("lettre de B"));
    QCOMPARE(QFileInfo(folder(QStringLiteral("C/lettre.pdf"))).lastModified(), old);
    // B's version replaces C's file of the same name, and C's own version is kept beside it under
    // the suffix .~1~.
    QCOMPARE(ReadFile(folder(QStringLiteral("C/same.txt"))), QByteArray("version de B"));
    QCOMPARE(ReadFile(folder(QStringLiteral("C/same.txt.~1~"))),
             QByteArray("version de C, plus longue"));
    QCOMPARE(ReadFile(folder(QStringLiteral("C/échos/2024/écho.jpg"))), QByteArray("jpeg"));
    // C keeps its own index: B's is never copied over it.
    QCOMPARE(ReadFile(folder(QStringLiteral("C/_INDEX.INI"))), QByteArray("[C]\r\n"));

    // The source goes to the trash whole, its index inside it.
    QCOMPARE(m_shell->deletions, QStringList{folder(QStringLiteral("B"))});
    QVERIFY(!QFileInfo::exists(folder(QStringLiteral("B"))));
    QCOMPARE(ReadFile(TrashedItem(QStringLiteral("B/same.txt"))), QByteArray("version de B"));
    QCOMPARE(ReadFile(TrashedItem(QStringLiteral("B/_INDEX.INI"))), QByteArray("[B]\r\n"));
    QVERIFY(ReadFile(TrashNote(QStringLiteral("B")))
                .contains("Path=" + FreedesktopTrash::encodeTrashPath(folder("B")) + "\n"));

    // The strip was shown, received one line per item copied, then hidden.
    QCOMPARE(m_console.events.first(), QStringLiteral("show"));
    QCOMPARE(m_console.events.last(), QStringLiteral("hide"));
    QCOMPARE(m_console.events.count(QStringLiteral("show")), 1);
    const QStringList lines = m_console.lines();
    // The five lines are lettre.pdf, same.txt, échos, 2024 and écho.jpg; the index is not copied,
    // so it has no line.
    QCOMPARE(lines.size(), 5); // two files, two folders, the picture
    QVERIFY(!lines.filter(QStringLiteral("lettre.pdf")).isEmpty());
    QVERIFY(lines.filter(QStringLiteral("_INDEX.INI")).isEmpty());

    // One refresh after the merge leaves four rows, and the index no longer lists B.
    QCOMPARE(m_refreshes, 1);
    QCOMPARE(m_list->count(), 4);
    QCOMPARE(indexed(), (QStringList{"A", "C", "D", "E"}));
    QVERIFY(!m_merge->isMerging());
  }

  // Cancels either the merge question or the source deletion question.
  void cancelKeepsWhatTheQuestionProtects_data() {
    QTest::addColumn<bool>("firstAnswer");
    QTest::newRow("first question cancelled") << false;
    QTest::newRow("source deletion cancelled") << true;
  }
  void cancelKeepsWhatTheQuestionProtects() {
    QFETCH(bool, firstAnswer);
    makeMergeFixture();
    // Only one answer is queued when the first is Cancel, since no second question should follow.
    m_prompter.confirmAnswers << firstAnswer;
    if (firstAnswer)
      m_prompter.confirmAnswers << false;
    dragEntry(1, centreOf(3));
    QCOMPARE(m_prompter.confirmations.size(), firstAnswer ? 2 : 1);
    QVERIFY(QFileInfo::exists(folder(QStringLiteral("B/lettre.pdf"))));
    // Once the merge is accepted, B's index leaves B even when B's deletion is declined; after a
    // cancelled first question it stays.
    QCOMPARE(QFileInfo::exists(folder(QStringLiteral("B/_INDEX.INI"))), !firstAnswer);
    QCOMPARE(ReadFile(folder(QStringLiteral("C/_INDEX.INI"))), QByteArray("[C]\r\n"));
    QCOMPARE(QFileInfo::exists(folder(QStringLiteral("C/lettre.pdf"))), firstAnswer);
    // The one deletion after the first OK is the index's, not the folder's.
    QCOMPARE(m_shell->deletions.size(), firstAnswer ? 1 : 0);
    // Console events appear only when a copy ran, and the strip is hidden again by the end.
    QVERIFY(m_console.events.isEmpty() != firstAnswer);
    QCOMPARE(m_console.shown, false);
    QCOMPARE(m_refreshes, 0);
    QVERIFY(m_prompter.errors.isEmpty());
  }

  // B released with the bar just under B: refused before any question.
  void mergeIntoItselfIsRefused() {
    // Row 2 is C, and the bar on top of C is just under B, so B would be its own target.
    makeMergeFixture();
    dragEntry(1, centreOf(2));
    QCOMPARE(m_prompter.messages.size(), 1);
    QVERIFY2(m_prompter.messages.first().contains(QStringLiteral("même dossier")),
             qPrintable(m_prompter.messages.first()));
    QVERIFY(m_prompter.confirmations.isEmpty());
    QVERIFY(QFileInfo::exists(folder(QStringLiteral("B/_INDEX.INI"))));
    QVERIFY(m_shell->deletions.isEmpty());
    QVERIFY(m_console.events.isEmpty());
  }

  // Text dragged from the document view acts as a drag of the current entry.
  void dropFromAnotherControlMergesTheCurrentEntry() {
    // The text comes from a separate plain-text editor; the drop uses the list's current entry B
    // as the source.
    makeMergeFixture();
    m_list->setCurrentRow(1);
    QPlainTextEdit other;
    other.setPlainText(QStringLiteral("DUPOND"));
    QMimeData mime;
    mime.setText(other.toPlainText());
    m_prompter.confirmAnswers << false;
    // Below the last row the target is E; the Cancel answer stops the merge after its first
    // question.
    dragAndDrop(belowLast(), mime);
    QCOMPARE(m_prompter.confirmations, QStringList{QStringLiteral("B\r\r === VERS ===> \r\rE")});
  }

  // Copies that fail never let the source go, even after "OK" to its
  // deletion, and leave it exactly as it was, index included: cp stopped by
  // a folder in the target where the source has a file (real as root too),
  // and a copy that ends well without copying.
  void failedCopyKeepsTheSource_data() {
    // program replaces the copy program; said is text that the error must contain.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("said");
    // cp exits with code 1 because the target holds a folder where the source has the file
    // same.txt.
    QTest::newRow("cp cannot replace a folder by a file") << "cp"
                                                          << "code 1";
    // true exits 0 having copied nothing, and the controller is expected to find lettre.pdf
    // missing from the target.
    QTest::newRow("exit 0 but files missing") << "true"
                                              << "lettre.pdf : absent";
  }
  void failedCopyKeepsTheSource() {
    QFETCH(QString, program);
    QFETCH(QString, said);
    makeMergeFixture();
    // A folder that holds another folder takes the file's place in C, so copying B's same.txt over
    // it fails.
    QVERIFY(QFile::remove(folder(QStringLiteral("C/same.txt"))));
    QVERIFY(QDir().mkpath(folder(QStringLiteral("C/same.txt/occupé"))));
    // Taken before the merge so B can be proved unchanged afterwards, down to its index.
    const QMap<QString, QByteArray> before = Snapshot(folder(QStringLiteral("B")));
    m_merge->setCopyProgram(program);
    m_prompter.confirmAnswers << true << true;
    dragEntry(1, centreOf(3));
    QCOMPARE(m_prompter.confirmations.size(), 2);
    QCOMPARE(m_prompter.errors.size(), 1);
    const QString error = m_prompter.errors.first();
    for (const QString& part :
         {said, QStringLiteral("a échoué"), QStringLiteral("Le dossier source est conservé.")})
      QVERIFY2(error.contains(part), qPrintable(error));
    // cp's own complaint names same.txt and must be carried into the error, since the console is
    // hidden by then.
    if (program == QStringLiteral("cp")) // cp's own complaint, no longer on screen
      QVERIFY2(error.contains(QStringLiteral("same.txt")), qPrintable(error));
    QCOMPARE(Snapshot(folder(QStringLiteral("B"))), before);
    QVERIFY(before.contains(QStringLiteral("_INDEX.INI")));
    QCOMPARE(ReadFile(folder(QStringLiteral("C/_INDEX.INI"))), QByteArray("[C]\r\n"));
    QVERIFY(m_shell->deletions.isEmpty());
    // The console is hidden even after a failed copy.
    QCOMPARE(m_console.events.last(), QStringLiteral("hide"));
    QCOMPARE(m_refreshes, 0);
    QVERIFY(!m_merge->isMerging());
  }

  // A folder that is a symbolic link, on either side: refused before any
  // question, both folders as they were.
  void linkedFolderIsRefused_data() {
    // Rows are A0 B1 C2 D3 E4; a drop on row 4 targets D, a drop on row 3 targets C.
    QTest::addColumn<int>("sourceRow");
    QTest::addColumn<int>("dropRow");
    QTest::newRow("source is a link: C onto D") << 2 << 4;
    QTest::newRow("target is a link: B onto C") << 1 << 3;
  }
  void linkedFolderIsRefused() {
    QFETCH(int, sourceRow);
    QFETCH(int, dropRow);
    makeMergeFixture();
    // C becomes a link to a folder outside the data folder.
    const QString outside = m_root->filePath(QStringLiteral("ailleurs"));
    // C's contents move outside the data folder and a link named C takes its place, so entry C
    // resolves to the link.
    QVERIFY(QDir().rename(folder(QStringLiteral("C")), outside));
    QVERIFY(QFile::link(outside, folder(QStringLiteral("C"))));
    // QDir::Dirs without NoSymLinks lists the link to a folder, so C is still row 2.
    refill();
    const QMap<QString, QByteArray> source = Snapshot(folder(QStringLiteral("B")));
    // The linked folder's contents are snapshotted at their real place, since Snapshot does not
    // follow the link.
    const QMap<QString, QByteArray> linked = Snapshot(outside);
    dragEntry(sourceRow, centreOf(dropRow));
    QCOMPARE(m_prompter.messages.size(), 1);
    QVERIFY2(m_prompter.messages.first().contains(QStringLiteral("lien symbolique")),
             qPrintable(m_prompter.messages.first()));
    QVERIFY(m_prompter.confirmations.isEmpty());
    QCOMPARE(Snapshot(folder(QStringLiteral("B"))), source);
    QCOMPARE(Snapshot(outside), linked);
    QVERIFY(m_shell->deletions.isEmpty());
    QVERIFY(m_console.events.isEmpty());
  }

  // A source holding nothing but its index: nothing to copy, the merge ends
  // at once, the target's index untouched.
  void sourceWithOnlyItsIndex() {
    // After the removals, B holds only _INDEX.INI.
    makeMergeFixture();
    for (const QString& name : {QStringLiteral("lettre.pdf"), QStringLiteral("same.txt")})
      QVERIFY(QFile::remove(folder(QStringLiteral("B/") + name)));
    QVERIFY(QDir(folder(QStringLiteral("B/échos"))).removeRecursively());
    m_prompter.confirmAnswers << true << true;
    dragEntry(1, centreOf(3));
    QVERIFY2(m_prompter.errors.isEmpty(), qPrintable(m_prompter.errors.join('|')));
    // The deletion of B still goes through and the list is refreshed once, with no console
    // activity because there is nothing to copy.
    QCOMPARE(m_shell->deletions, QStringList{folder(QStringLiteral("B"))});
    QCOMPARE(ReadFile(folder(QStringLiteral("C/_INDEX.INI"))), QByteArray("[C]\r\n"));
    QVERIFY(m_console.events.isEmpty());
    QCOMPARE(m_refreshes, 1);
  }

  // Kept after a good copy, the source's index goes to the trash; when the
  // trash refuses it, it stays where it was and the user is told.
  void untrashableSourceIndexStaysInPlace() {
    // The merge copies B into C, then tries to put B's index into a trash that cannot be made.
    makeMergeFixture();
    WriteFile(m_root->filePath(QStringLiteral("not a folder")), "x");
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root->filePath(QStringLiteral("not a folder/d"))));
    // Declining B's deletion keeps B, but its index is still sent to the trash after the good
    // copy, which fails here.
    m_prompter.confirmAnswers << true << false;
    dragEntry(1, centreOf(3));
    qputenv("XDG_DATA_HOME", saved);
    QCOMPARE(m_prompter.errors.size(), 1);
    QVERIFY2(
        m_prompter.errors.first().contains(QStringLiteral("L'index du dossier source est resté")),
        qPrintable(m_prompter.errors.first()));
    // The index stays in B with its bytes unchanged, while the letter has already reached C.
    QCOMPARE(ReadFile(folder(QStringLiteral("B/_INDEX.INI"))), QByteArray("[B]\r\n"));
    QCOMPARE(ReadFile(folder(QStringLiteral("C/lettre.pdf"))), QByteArray("lettre de B"));
    QCOMPARE(ReadFile(folder(QStringLiteral("C/_INDEX.INI"))), QByteArray("[C]\r\n"));
  }

  // Showing and hiding the console toggle the editor's visibility, and appended lines end up
  // joined by newlines.
  void consoleStripIsMemo() {
    QPlainTextEdit memo;
    memo.hide();
    PlainTextConsole console(&memo);
    console.showConsole();
    QVERIFY(!memo.isHidden());
    console.appendLine(QStringLiteral("'a' -> 'b'"));
    console.appendLine(QStringLiteral("'c' -> 'd'"));
    console.hideConsole();
    QVERIFY(memo.isHidden());
    QCOMPARE(memo.toPlainText(), QStringLiteral("'a' -> 'b'\n'c' -> 'd'"));
  }
};

// Runs the test class through the project's test main macro; the moc include supplies the Q_OBJECT
// code for this file's class.
QUORVANE_TEST_MAIN(TestFolderMaintenance)
#include "test_folder_maintenance.moc"
