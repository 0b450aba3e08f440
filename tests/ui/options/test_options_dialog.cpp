/*
 * Tests the options dialog through a Fixture. The Fixture makes a drop window, deletes the user
 * ini and creates ROOT/CONF under the real home folder, then loads and saves the configuration so
 * the ini holds folders derived from that root. The options dialog is created last and reads that
 * root. The tests cover the five key=value rows and the preview that follows typing without
 * touching the folders in force. They also cover Apply, which writes the ini and runs the
 * after-apply callback, Close, which reloads the settings, the questions asked before switching
 * the data folder, the transient parent, and the checks on the watched inbox.
 */
#include "core/clock/clock.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "recording_platform.h"
#include "scripted_prompter.h"
#include "ui/app_context.h"
#include "ui/drop/drop_window.h"
#include "ui/options/options_dialog.h"
#include "ui/tray/tray_icon.h"

#include "test_main.h"
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWindow>

#include <QTest>

namespace {
// Members are built in declaration order, so context exists before the constructor body makes the
// windows that hold it.
struct Fixture {
  // The tray is made unavailable, so the drop window is built with no tray.
  Fixture() : clock(QDateTime::currentDateTime()), tray(TrayIcon::Availability::Unavailable) {
    // The drop window comes first because it loads and saves the configuration that the options
    // dialog reads in loadRootFolder.
    context.dropWindow = new DropWindow(context, tray);
    // Fresh settings on disk with a root whose folders all exist.
    QFile::remove(UserIniPath());
    QDir().mkpath(QDir::homePath() + "/ROOT/CONF");
    // Every test asserts ready before anything else, so a failed load or save stops the test at
    // its first step.
    ready = context.dropWindow->loadConfiguration().ok() &&
            context.dropWindow->saveConfiguration().ok();
    context.options = new OptionsDialog(context);
    context.options->loadRootFolder();
  }
  // The windows are deleted in the reverse of their creation order.
  ~Fixture() {
    delete context.options;
    delete context.dropWindow;
  }
  OptionsDialog& dialog() { return *context.options; }
  template <class T> T* child(const char* name) {
    return context.options->findChild<T*>(QLatin1String(name));
  }
  // Each row is reported as its key, "=", then its value, for rows 0 to 4.
  QStringList rows() {
    QStringList out;
    for (int r = 0; r < 5; ++r)
      out << dialog().rowKey(r) + '=' + dialog().rowValue(r);
    return out;
  }

  AppState state;
  ScriptedPrompter prompter;
  ManualClock clock;
  RecordingPlatform platform = MakeRecordingPlatform();
  AppContext context{state, prompter, clock, platform.services};
  TrayIcon tray;
  // This stays false until both configuration steps succeed.
  bool ready = false;
};
} // namespace

class TestOptionsDialog : public QObject {
  Q_OBJECT
private slots:
  void rowsBeforeTheFirstFill();
  void creationDerivesTheFolders();
  void rowsFollowEachKeystroke();
  void selectOpenAndDoubleClick();
  void applyThenCloseKeepsTheNewRoot();
  void closeWithoutApplyRestoresTheSavedFolders();
  void failedApplyShowsTheError();
  void changingTheDataFolderAsks_data();
  void changingTheDataFolderAsks();
  void openedInFrontOfItsOpener();
  void watchedInboxIsSavedByApply_data();
  void watchedInboxIsSavedByApply();
};

// Without the Fixture there is no root, so loadRootFolder changes nothing. The rows keep their
// short keys and their relative defaults DATA, CONF and Help, and no data folder is in force.
void TestOptionsDialog::rowsBeforeTheFirstFill() {
  AppState state;
  ScriptedPrompter prompter;
  ManualClock clock(QDateTime::currentDateTime());
  RecordingPlatform platform = MakeRecordingPlatform();
  AppContext context{state, prompter, clock, platform.services};
  OptionsDialog dialog(context);
  dialog.loadRootFolder(); // empty root: nothing changes
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Options de configuration"));
  QStringList rows;
  for (int r = 0; r < 5; ++r)
    rows << dialog.rowKey(r) + '=' + dialog.rowValue(r);
  QCOMPARE(rows, QStringList({"Application=", "INI=", QString::fromUtf8("Données=DATA"),
                              "Configuration=CONF", "Aide=Help"}));
  QVERIFY(state.folders.data.isEmpty());
}

// Once a root is loaded, the keys take their long form and each folder is the root plus a
// lowercase name. For example, ~/ROOT gives ~/ROOT/data, ~/ROOT/conf and ~/ROOT/help.
void TestOptionsDialog::creationDerivesTheFolders() {
  Fixture f;
  QVERIFY(f.ready);
  const QString root = QDir::homePath() + "/ROOT";
  QCOMPARE(f.child<QLineEdit>("JvDirectoryEdit1")->text(), root);
  QCOMPARE(f.rows(), QStringList({"Application=" + f.state.folders.appFolder,
                                  "Fichier INI=" + f.state.folders.settingsFile,
                                  QString::fromUtf8("Dossier des Données=") + root + "/data",
                                  "Dossier de Configuration=" + root + "/conf",
                                  "Dossier Aide=" + root + "/help"}));
  QCOMPARE(f.state.folders.conf, root + "/conf");
}

void TestOptionsDialog::rowsFollowEachKeystroke() {
  Fixture f;
  QVERIFY(f.ready);
  auto* field = f.child<QLineEdit>("JvDirectoryEdit1");
  field->clear();
  // keyClicks types one character at a time, and row 2 already shows the typed root plus "/data".
  QTest::keyClicks(field, "/srv/cab");
  QCOMPARE(f.dialog().rowValue(2), QStringLiteral("/srv/cab/data"));
  QTest::keyClicks(field, "inet/");
  // The typed root keeps its trailing slash exactly as entered.
  QCOMPARE(f.dialog().typedFolders().root, QStringLiteral("/srv/cabinet/"));
  // Typing is not choosing: the folders in force stay until Apply.
  QCOMPARE(f.state.folders.root, QDir::homePath() + "/ROOT");
  QCOMPARE(f.state.folders.data, QDir::homePath() + "/ROOT/data");
  // A trailing separator doubles, as typed.
  QCOMPARE(f.dialog().rowValue(2), QStringLiteral("/srv/cabinet//data"));
  QCOMPARE(f.dialog().rowValue(3), QStringLiteral("/srv/cabinet//conf"));
  QCOMPARE(f.dialog().rowValue(4), QStringLiteral("/srv/cabinet//help"));
  QVERIFY(!QFileInfo::exists("/srv/cabinet")); // nothing is created while typing
}

// Selecting row 1, the INI file, puts its path in Edit_PATH. BitBtn2 opens that path through the
// shell, and a double-click shows it as a message.
void TestOptionsDialog::selectOpenAndDoubleClick() {
  Fixture f;
  QVERIFY(f.ready);
  auto* list = f.child<QTableWidget>("ValueListEditor1");
  list->setCurrentCell(1, 1);
  QCOMPARE(f.child<QLineEdit>("Edit_PATH")->text(), f.state.folders.settingsFile);
  f.child<QPushButton>("BitBtn2")->click();
  QCOMPARE(f.platform.shell->opens, QStringList{f.state.folders.settingsFile});
  emit list->cellDoubleClicked(1, 1);
  QCOMPARE(f.prompter.messages, QStringList({f.state.folders.settingsFile}));
}

// The root is new and empty, so Apply asks once before making it. The callback runs once, ROOT is
// written to the ini, and the dialog stays open until BitBtn1 closes it.
void TestOptionsDialog::applyThenCloseKeepsTheNewRoot() {
  Fixture f;
  QVERIFY(f.ready);
  QTemporaryDir dir;
  const QString root = dir.filePath("CABINET");
  f.dialog().show();
  f.child<QLineEdit>("JvDirectoryEdit1")->setText(root);
  int reloads = 0;
  f.dialog().setAfterApply([&] { ++reloads; });
  // This one yes answers the question about the missing data folder.
  f.prompter.confirmAnswers.enqueue(true); // make the new folder
  f.child<QPushButton>("BitBtn3")->click();
  QCOMPARE(reloads, 1);
  QCOMPARE(f.prompter.confirmations.size(), 1);
  QVERIFY(f.dialog().isVisible()); // Apply leaves the dialog open
  QCOMPARE(IniReadString("DOSSIERS", "ROOT", QString(), f.state.folders.settingsFile), root);
  f.child<QPushButton>("BitBtn1")->click();
  QVERIFY(!f.dialog().isVisible());
  // Closing loads the settings: the root and its three folders now exist.
  QVERIFY2(f.prompter.errors.isEmpty(), qPrintable(f.prompter.errors.join('\n')));
  QCOMPARE(f.state.folders.data, root + "/data");
  for (const char* sub : {"/data", "/conf", "/help"})
    QVERIFY(QFileInfo(root + sub).isDir());
}

// Typing a root and then closing without Apply must leave both the ini and the folders in force as
// they were.
void TestOptionsDialog::closeWithoutApplyRestoresTheSavedFolders() {
  Fixture f;
  QVERIFY(f.ready);
  const QString saved = IniReadString("DOSSIERS", "DATA", QString(), f.state.folders.settingsFile);
  QCOMPARE(saved, QDir::homePath() + "/ROOT/data");
  f.dialog().show();
  f.child<QLineEdit>("JvDirectoryEdit1")->setText("/srv/ailleurs");
  // Closing the drop window to the tray meanwhile saves only what is in force.
  QVERIFY(f.context.dropWindow->saveConfiguration().ok());
  QCOMPARE(IniReadString("DOSSIERS", "DATA", QString(), f.state.folders.settingsFile), saved);
  f.dialog().close();
  QCOMPARE(f.state.folders.data, saved);
  QCOMPARE(f.state.folders.root, QDir::homePath() + "/ROOT");
  // The list keeps what it showed until the field changes again.
  QCOMPARE(f.dialog().rowValue(2), QStringLiteral("/srv/ailleurs/data"));
}

// The settings path is moved into a folder that does not exist, so writing the ini fails.
void TestOptionsDialog::failedApplyShowsTheError() {
  Fixture f;
  QVERIFY(f.ready);
  QTemporaryDir dir;
  f.state.folders.settingsFile = dir.filePath("missing/q.INI");
  int reloads = 0;
  f.dialog().setAfterApply([&] { ++reloads; });
  f.child<QPushButton>("BitBtn3")->click();
  QCOMPARE(f.prompter.errors.size(), 1);
  QVERIFY(f.prompter.errors[0].startsWith(QString::fromUtf8("Impossible d'écrire dans")));
  // A failed Apply reports one error and does not run the after-apply callback.
  QCOMPARE(reloads, 0);
}

// Each row names what is made under the new root before Apply. "data/@PARTAGE" gives a data folder
// whose only subfolder is not counted as a patient folder. "data" alone gives an empty one. A
// patient folder means no question is asked.
void TestOptionsDialog::changingTheDataFolderAsks_data() {
  QTest::addColumn<QString>("made");     // what exists below the new root beforehand
  QTest::addColumn<bool>("answer");      // the answer to the question, when one is asked
  QTest::addColumn<QString>("question"); // its start; empty when none is asked
  QTest::addColumn<bool>("switched");
  QTest::newRow("missing, refused")
      << "" << false << "Le dossier des donn\u00E9es %1 n'existe pas." << false;
  QTest::newRow("missing, made") << "" << true << "Le dossier des donn\u00E9es %1 n'existe pas."
                                 << true;
  QTest::newRow("no patient, refused")
      << "data/@PARTAGE" << false
      << "Le dossier des donn\u00E9es %1 ne contient aucun dossier patient." << false;
  QTest::newRow("no patient, kept")
      << "data" << true << "Le dossier des donn\u00E9es %1 ne contient aucun dossier patient."
      << true;
  QTest::newRow("patients: no question") << "data/DUPONT MARIE 01-02-1985" << true << "" << true;
}

// A data folder that does not exist or holds no patient folder is asked
// for; a refusal changes nothing, on disk or in force.
void TestOptionsDialog::changingTheDataFolderAsks() {
  QFETCH(QString, made);
  QFETCH(bool, answer);
  QFETCH(QString, question);
  QFETCH(bool, switched);
  Fixture f;
  QVERIFY(f.ready);
  QTemporaryDir dir;
  const QString root = dir.filePath("CABINET");
  // mkpath also creates the root, so the root's existence is only checked below when nothing was
  // made.
  if (!made.isEmpty())
    QVERIFY(QDir().mkpath(root + "/" + made));
  const QString before = f.state.folders.data;
  f.child<QLineEdit>("JvDirectoryEdit1")->setText(root);
  // An answer is queued even when no question is expected; the empty unexpected list shows nothing
  // else was asked.
  f.prompter.confirmAnswers.enqueue(answer);
  f.child<QPushButton>("BitBtn3")->click();
  QVERIFY(f.prompter.unexpected.isEmpty());
  if (question.isEmpty()) {
    QVERIFY2(f.prompter.confirmations.isEmpty(), qPrintable(f.prompter.confirmations.join('\n')));
  } else {
    QCOMPARE(f.prompter.confirmations.size(), 1);
    // The expected question is completed with the new data path, root + "/data".
    QVERIFY2(f.prompter.confirmations[0].startsWith(question.arg(root + "/data")),
             qPrintable(f.prompter.confirmations[0]));
  }
  const QString saved = IniReadString("DOSSIERS", "DATA", QString(), f.state.folders.settingsFile);
  // Whether refused or accepted, the ini's DATA always equals the data folder in force after
  // Apply.
  QCOMPARE(f.state.folders.data, switched ? root + "/data" : before);
  QCOMPARE(saved, f.state.folders.data);
  // conf is created only on a switch, so a refusal leaves nothing on disk.
  QCOMPARE(QFileInfo(root + "/conf").isDir(), switched);
  if (made.isEmpty())
    QCOMPARE(QFileInfo::exists(root), switched);
  QVERIFY(f.prompter.errors.isEmpty());
}

// Opened from the viewer, the dialog is kept above it by the window manager.
void TestOptionsDialog::openedInFrontOfItsOpener() {
  Fixture f;
  QVERIFY(f.ready);
  QWidget opener;
  opener.show();
  f.dialog().showFrom(&opener);
  QVERIFY(f.dialog().isVisible());
  QVERIFY(f.dialog().windowHandle());
  QCOMPARE(f.dialog().windowHandle()->transientParent(), opener.windowHandle());
}

// The watched inbox is saved by Apply when it is a folder outside the data
// folder; otherwise the error says why and nothing follows the Apply.
void TestOptionsDialog::watchedInboxIsSavedByApply_data() {
  // An inbox starting with "DATA" is placed under the data folder. Any other non-empty value goes
  // under the test's temporary folder, and "none" leaves the field empty.
  QTest::addColumn<QString>("inbox"); // under the test's folder; "DATA…" under the data folder
  QTest::addColumn<QString>("error"); // the start of the error, empty when saved
  QTest::newRow("the scanner's folder") << "scanner"
                                        << "";
  QTest::newRow("none") << ""
                        << "";
  QTest::newRow("missing") << "nowhere" << QString::fromUtf8("Le dossier surveillé « ");
  QTest::newRow("the data folder")
      << "DATA" << QString::fromUtf8("Le dossier surveillé ne peut pas");
  QTest::newRow("a patient folder")
      << "DATA/DUPONT MARIE 01-02-1985" << QString::fromUtf8("Le dossier surveillé ne peut pas");
}

void TestOptionsDialog::watchedInboxIsSavedByApply() {
  QFETCH(QString, inbox);
  QFETCH(QString, error);
  Fixture f;
  QVERIFY(f.ready);
  QTemporaryDir dir;
  // The scanner folder and one patient folder exist before Apply, so only the missing, data-folder
  // and patient-folder cases are refused.
  QDir().mkpath(dir.filePath("scanner"));
  QDir().mkpath(f.state.folders.data + "/DUPONT MARIE 01-02-1985");
  QString path;
  if (inbox.startsWith("DATA"))
    path = f.state.folders.data + inbox.mid(4);
  else if (!inbox.isEmpty())
    path = dir.filePath(inbox);
  // "/avant" is seeded and reloaded into the field, so a refused Apply can be seen to keep the old
  // value.
  QVERIFY(IniWriteString("OPTIONS", "INBOX", "/avant", f.state.folders.settingsFile).ok());
  f.dialog().loadRootFolder();
  QLineEdit* field = f.child<QLineEdit>("INBOX");
  QVERIFY(field);
  QCOMPARE(field->text(), QString("/avant"));
  field->setText(path);
  int after = 0;
  f.dialog().setAfterApply([&] { ++after; });
  f.child<QPushButton>("BitBtn3")->click();
  // On success the new path is saved, including an empty one; on a refusal "/avant" stays.
  QCOMPARE(IniReadString("OPTIONS", "INBOX", QString(), f.state.folders.settingsFile),
           error.isEmpty() ? path : QString("/avant"));
  QCOMPARE(after, error.isEmpty() ? 1 : 0);
  QCOMPARE(f.prompter.errors.size(), error.isEmpty() ? 0 : 1);
  if (!error.isEmpty())
    QVERIFY2(f.prompter.errors[0].startsWith(error), qPrintable(f.prompter.errors[0]));
}

QUORVANE_TEST_MAIN(TestOptionsDialog)
#include "test_options_dialog.moc"
