#include "core/filing/file_document.h"
#include "core/filing/undo_filing.h"
#include "core/patients/folder_name_index.h"
#include "core/settings/settings_file.h"
#include "recording_platform.h"
#include "scripted_prompter.h"
#include "test_files.h"
#include "test_main.h"
#include "ui/app_context.h"
#include "ui/drop/drop_window.h"
#include "ui/journal/filing_undo_commands.h"
#include "ui/journal/todays_filings_dialog.h"
#include "ui/options/options_dialog.h"
#include "ui/tray/tray_icon.h"
#include "ui/viewer/viewer_window.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

const QString kFolderName = QStringLiteral("DUPONT MARIE 01-02-1985");

// The program's windows over a temporary practice, with a scripted
// Prompter and recording desktop services; documents are filed through the
// one filing function, into this desk's journal.
struct Desk {
  Desk()
      : clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 4))),
        tray(TrayIcon::Availability::Available) {
    state.folders.data = root.filePath("DATA");
    state.folders.settingsFile = root.filePath("CONFIG/quorvane@secretaire.INI");
    QDir().mkpath(state.folders.data);
    QDir().mkpath(root.filePath("INBOX"));
    QDir().mkpath(root.filePath("CONFIG"));
    context.viewer = new ViewerWindow(context);
    context.dropWindow = new DropWindow(context, tray);
    context.options = new OptionsDialog(context);
  }
  ~Desk() {
    delete context.options;
    delete context.dropWindow;
    delete context.viewer;
  }
  FilingUndoCommands& undo() { return context.dropWindow->undoCommands(); }
  QString folder() const { return state.folders.data + "/" + kFolderName; }

  // Files a document dropped from the inbox (or a pasted note) as the viewer would.
  QString file(const QString& name, DocumentSource source = DocumentSource::DroppedFile) {
    FilingRequest r;
    r.way = FilingWay::IntoIdentityFolder;
    r.source = source;
    if (source == DocumentSource::DroppedFile) {
      r.documentPath = root.filePath("INBOX/" + name.toLower());
      WriteFile(r.documentPath, name.toLatin1());
    } else {
      r.pastedRtf = "{\\rtf1\\ansi Note au sujet de " + name.toLatin1() + "\\par}";
    }
    r.dataFolder = state.folders.data;
    r.patientFolder = folder();
    r.fileName = name;
    r.identity = {"DUPONT", "MARIE", "01/02/1985"};
    r.prefix = "ECHO";
    FilingJournal journal = undo().journal();
    const FilingOutcome out = FileDocument(r, clock, journal);
    clock.advanceSeconds(30);
    return out.filed() ? r.documentPath : QString("not filed");
  }

  QTemporaryDir root;
  AppState state;
  ScriptedPrompter prompter;
  ManualClock clock;
  RecordingPlatform platform = MakeRecordingPlatform();
  AppContext context{state, prompter, clock, platform.services};
  TrayIcon tray;
};

QAction* menuItem(QMenu* menu, const QString& name) {
  for (QAction* a : menu->actions())
    if (a->objectName() == name)
      return a;
  return nullptr;
}

} // namespace

// What the windows show of the journal: Ctrl+Z and the menus undo the last
// filing and then the one before, a refusal is said with its reason, a
// pasted note returns to the viewer, the day's window lists and undoes, and
// the start finishes a filing cut short.
class TestFilingUndoWindow : public QObject {
  Q_OBJECT

private slots:
  void ctrlZUndoesTheLastThenTheOneBefore() {
    Desk d;
    const QString first = d.file("A.PDF");
    const QString second = d.file("B.PDF");
    QVERIFY(!QFile::exists(first) && !QFile::exists(second));
    DropWindow& form = *d.context.dropWindow;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QTest::keySequence(&form, QKeySequence("Ctrl+Z"));
    QCOMPARE(ReadFile(second), QByteArray("B.PDF"));
    QVERIFY(!QFile::exists(first));
    QCOMPARE(d.prompter.balloons.size(), 1);
    QCOMPARE(d.prompter.balloons.first().title, QStringLiteral("Classement annulé"));
    QVERIFY(d.prompter.balloons.first().text.contains(second));

    const QString data = d.state.folders.data;
    QCOMPARE(d.context.patientFolders().search(data, "*").names(), QStringList{kFolderName});
    QTest::keySequence(&form, QKeySequence("Ctrl+Z"));
    QCOMPARE(ReadFile(first), QByteArray("A.PDF"));
    // The folder this day's first filing made holds nothing now: it went,
    // from the disk and from the folders the searches list.
    QVERIFY(!QFileInfo::exists(d.folder()));
    QCOMPARE(d.context.patientFolders().search(data, "*").names(), QStringList{});
    QCOMPARE(d.prompter.messages.size(), 1);
    QVERIFY(d.prompter.messages.first().contains("a été retiré"));

    QTest::keySequence(&form, QKeySequence("Ctrl+Z"));
    QCOMPARE(d.prompter.messages.last(),
             QStringLiteral("Aucun classement de ce poste n'est à annuler aujourd'hui."));
  }

  void trayMenuUndoesAndRefusalsSayWhy() {
    Desk d;
    d.file("A.PDF");
    QVERIFY(QFile::rename(d.folder() + "/A.PDF", d.folder() + "/A-RENOMME.PDF"));
    QAction* item = menuItem(d.tray.menu(), "AnnulerClassement1");
    QVERIFY(item);
    item->trigger();
    QCOMPARE(d.prompter.messages.size(), 1);
    const QString said = d.prompter.messages.first();
    QVERIFY2(said.startsWith("Le classement ne peut pas être annulé.\r« A.PDF » n'est plus dans"),
             qPrintable(said));
    QVERIFY(said.contains("Il s'appelle maintenant « A-RENOMME.PDF »."));
    QVERIFY(said.endsWith(QString::fromUtf16(kNothingChanged)));
    QVERIFY(QFile::exists(d.folder() + "/A-RENOMME.PDF"));
    QVERIFY(d.prompter.balloons.isEmpty());
  }

  void pastedNoteComesBackIntoTheViewer() {
    Desk d;
    d.file("2024-12-14_09-05-04_ECHO.RTF", DocumentSource::PastedText);
    QVERIFY(!d.context.viewer->isVisible());
    // The note comes back as a new document: the identity fields and the
    // folder pointed at for the one filed before start clean.
    QSignalSpy arriving(d.context.viewer, &ViewerWindow::documentArriving);
    d.undo().undoLastFiling();
    QCOMPARE(arriving.count(), 1);
    QVERIFY(!QFileInfo::exists(d.folder()));
    QVERIFY(d.context.viewer->isVisible());
    QCOMPARE(d.state.document.source, DocumentSource::PastedText);
    QVERIFY(d.context.viewer->richEdit()->toPlainText().contains(
        "Note au sujet de 2024-12-14_09-05-04_ECHO.RTF"));
    // Ready to be filed again under the name its paste time gives.
    QCOMPARE(d.state.document.newName, QStringLiteral("2024-12-14_09-05-04.RTF"));
  }

  // A note never comes back over a document being worked on in the viewer.
  void noteNotTakenBackOverAnotherDocument() {
    Desk d;
    d.file("NOTE.RTF", DocumentSource::PastedText);
    d.context.viewer->show();
    d.undo().undoLastFiling();
    QCOMPARE(d.prompter.messages.size(), 1);
    QVERIFY(d.prompter.messages.first().contains("montre un autre document"));
    QVERIFY(QFile::exists(d.folder() + "/NOTE.RTF"));
    JournalFiling last;
    QVERIFY(LastUndoableFiling(d.undo().journal(), d.clock.now().date(), &last));
  }

  void todaysFilingsListsAndUndoes() {
    Desk d;
    d.file("A.PDF");
    d.file("B.PDF");
    QAction* item = menuItem(d.context.dropWindow->popupMenu(), "ClassementsDuJour1");
    QVERIFY(item);
    item->trigger();
    TodaysFilingsDialog* dialog = d.undo().todaysFilingsDialog();
    QVERIFY(dialog && dialog->isVisible());
    QTreeWidget* list = dialog->list();
    QCOMPARE(list->topLevelItemCount(), 2);
    const QTreeWidgetItem* latest = list->topLevelItem(0);
    QCOMPARE(latest->text(0), QStringLiteral("09:05:34"));
    QCOMPARE(latest->text(1), kFolderName);
    QCOMPARE(latest->text(2), QStringLiteral("B.PDF"));
    QCOMPARE(latest->text(3), d.root.filePath("INBOX/b.pdf"));
    QCOMPARE(latest->text(4), QStringLiteral("classé"));

    // The earlier one, undone from the list: the other filing keeps its
    // entry, so only this one's leaves the index.
    list->setCurrentItem(list->topLevelItem(1));
    auto* undoButton = dialog->findChild<QPushButton*>("btn_annuler_classement");
    QVERIFY(undoButton->isEnabled());
    undoButton->click();
    QCOMPARE(ReadFile(d.root.filePath("INBOX/a.pdf")), QByteArray("A.PDF"));
    QCOMPARE(list->topLevelItem(1)->text(4), QStringLiteral("annulé"));
    QCOMPARE(list->currentItem(), list->topLevelItem(1));
    QVERIFY(!undoButton->isEnabled());
    QCOMPARE(IniReadString("DOCUMENTS", "14/12/2024", "absent", d.folder() + "/_INDEX.INI"),
             QStringLiteral("B.PDF"));

    list->setCurrentItem(list->topLevelItem(0));
    dialog->findChild<QPushButton*>("btn_ouvrir_dossier")->click();
    QCOMPARE(d.platform.shell->opens, QStringList{d.folder()});

    // Ctrl+Z elsewhere: the list follows.
    d.undo().undoLastFiling();
    QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("annulé"));
  }

  // The start finds a filing whose document reached its folder just before
  // the program stopped: the filing is finished and said.
  void startFinishesAnInterruptedFiling() {
    Desk d;
    QDir().mkpath(d.folder());
    WriteFile(d.folder() + "/X.PDF", "moved just before the crash");
    FilingJournal journal = d.undo().journal();
    JournalFiling f;
    f.at = d.clock.now();
    f.origin = d.root.filePath("INBOX/x.pdf");
    f.folder = d.folder();
    f.folderCreated = true;
    f.fileName = "X.PDF";
    f.identity = {"DUPONT", "MARIE", "01/02/1985"};
    QVERIFY(journal.recordStart(f).ok());

    d.undo().recoverInterruptedFilings();
    QCOMPARE(d.prompter.messages.size(), 1);
    QVERIFY(d.prompter.messages.first().startsWith(
        "Le programme s'est arrêté pendant un classement.\rLe classement de « X.PDF »"));
    QCOMPARE(IniReadString("DOCUMENTS", "14/12/2024", "absent", d.folder() + "/_INDEX.INI"),
             QStringLiteral("X.PDF"));
    // Finished, it is undone as any other: the folder it made goes.
    d.undo().undoLastFiling();
    QCOMPARE(ReadFile(f.origin), QByteArray("moved just before the crash"));
    QVERIFY(!QFileInfo::exists(d.folder()));
  }
};

QUORVANE_TEST_MAIN(TestFilingUndoWindow)
#include "test_filing_undo_window.moc"
