/*
 * Runs the application's start sequence from end to end against a scripted prompter, a recording
 * platform and a fixed manual clock, and checks what a user would meet: folders made, settings
 * written, windows shown and balloons said. QTest runs the slots in declaration order, and they
 * share one home folder and one set of settings files, so the later slots rely on the first having
 * already made the installation. Two slots start the built program as a second process while this
 * one holds the single-instance claim, then wait in the event loop for the hand-over to arrive.
 */
#include "app/start_sequence.h"
#include "core/clock/clock.h"
#include "core/queue/desk_name.h"
#include "core/queue/document_queue.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "platform/instance/single_instance.h"
#include "recording_platform.h"
#include "scripted_prompter.h"
#include "ui/drop/document_intake.h"
#include "ui/drop/drop_window.h"
#include "ui/options/options_dialog.h"
#include "ui/viewer/viewer_window.h"

#include "test_main.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QTest>

class TestStartSequence : public QObject {
  Q_OBJECT
private slots:
  void firstStartWithoutAnyFolder();
  void secondStartHandsItsFileOver();
  void secondStartWithNothingSaysSo();
  void sessionNoticeIsSaidOnce();
};

void TestStartSequence::firstStartWithoutAnyFolder() {
  const QString root = QDir::homePath() + QStringLiteral("/ROOT");
  // The slot needs a home with no ROOT yet, or the first start below would be an ordinary one and
  // no welcome would be shown.
  QVERIFY(!QFileInfo::exists(root));
  ManualClock clock(QDateTime(QDate(2011, 2, 1), QTime(9, 3, 4)));
  {
    ScriptedPrompter prompter;
    RecordingPlatform platform = MakeRecordingPlatform();
    StartSequence start(prompter, clock, platform.services, TrayIcon::Availability::Available);
    start.run();
    AppState& state = start.state();

    // A new installation starts without an error: the root and its three
    // folders are made, the settings are written at once, and the balloon
    // says where the documents will go.
    QVERIFY2(prompter.errors.isEmpty(), qPrintable(prompter.errors.join('\n')));
    // The folders are expected under ROOT in lower case (data, conf, help), not under the load's
    // DATA, CONF/QUORVANE and AIDE defaults, so run() must end up applying the folders derived
    // from the root.
    QCOMPARE(state.folders.settingsFile, UserIniPath());
    QCOMPARE(state.folders.root, root);
    QCOMPARE(state.folders.data, root + "/data");
    QCOMPARE(state.folders.conf, root + "/conf");
    QCOMPARE(state.folders.help, root + "/help");
    for (const char* folder : {"/data", "/conf", "/help"})
      QVERIFY(QFileInfo(root + folder).isDir());
    // No second tree beside the one in force.
    QCOMPARE(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"conf", "data", "help"}));
    // Reading the DATA key back from the file proves the settings were saved during run() and not
    // only kept in memory.
    QCOMPARE(IniReadString("DOSSIERS", "DATA", QString(), state.folders.settingsFile),
             root + "/data");
    QCOMPARE(prompter.balloons.size(), 1);
    QCOMPARE(prompter.balloons[0].title, QStringLiteral("Bienvenue dans Quorvane"));
    QVERIFY2(prompter.balloons[0].text.contains(root + "/data"),
             qPrintable(prompter.balloons[0].text));
    AppContext& context = start.context();
    QVERIFY(context.dropWindow && context.viewer && context.options);
    QVERIFY(context.dropWindow->isVisible());
    QVERIFY(!context.viewer->isVisible());
    QVERIFY(!context.options->isVisible());
    QCOMPARE(context.options->rowValue(2), root + "/data");
    // The tray text is compared as a plain string; its meaning is not shown here.
    QCOMPARE(start.tray().text(), QStringLiteral("+"));
    context.dropWindow->close();
    QVERIFY(!context.dropWindow->isVisible());
  }
  // The next start is an ordinary one: no error, no welcome.
  ScriptedPrompter prompter;
  RecordingPlatform platform = MakeRecordingPlatform();
  // Reuses the same clock, so both starts see the same time of day.
  StartSequence again(prompter, clock, platform.services, TrayIcon::Availability::Available);
  again.run();
  QVERIFY2(prompter.errors.isEmpty(), qPrintable(prompter.errors.join('\n')));
  QVERIFY(prompter.balloons.isEmpty());
  for (const char* folder : {"/data", "/conf", "/help"})
    QVERIFY(QFileInfo(root + folder).isDir());
}

void TestStartSequence::secondStartHandsItsFileOver() {
  ScriptedPrompter prompter;
  RecordingPlatform platform = MakeRecordingPlatform();
  ManualClock clock(QDateTime(QDate(2011, 2, 1), QTime(9, 3, 4)));
  StartSequence start(prompter, clock, platform.services, TrayIcon::Availability::Available);
  start.run();
  QList<DisplayKind> displays;
  // Replaces the display step with a recorder that notes each kind asked for and reports success,
  // so the test can check which kind the handed-over file chose.
  start.context().dropWindow->intake().setDisplayRunner([&](DisplayKind kind) {
    displays << kind;
    return Result::success();
  });
  SingleInstance instance;
  // This process must win the claim, so that the second process finds the program already running
  // and hands its argument over instead of starting afresh.
  QVERIFY(instance.claim());
  start.acceptHandOvers(instance);
  // The window is hidden first, so that the isVisible check at the end proves the hand-over
  // brought it forward again.
  start.context().dropWindow->hide();

  QTemporaryDir dir;
  const QString file = dir.filePath("lettre.pdf");
  QFile out(file);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.close();

  QProcess second;
  second.start(QStringLiteral(QUORVANE_BINARY_DIR "/quorvane"), {file});
  QVERIFY(second.waitForStarted());
  // The second start waits on the first, which answers from this loop.
  QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
  QCOMPARE(second.exitCode(), 0);
  // QTRY_COMPARE polls while the event loop runs, because the hand-over is read in this process
  // some time after the second one has exited.
  QTRY_COMPARE(start.state().document.path, file);
  // Worked example: "lettre.pdf" gives the name "LETTRE", the base name in upper case without its
  // extension.
  QCOMPARE(start.state().document.name, QStringLiteral("LETTRE"));
  QCOMPARE(displays, QList<DisplayKind>({DisplayKind::Pdf}));
  QVERIFY(start.context().dropWindow->isVisible());
}

// A plain second start brings the running program forward and says it was
// already there; nothing is taken in.
void TestStartSequence::secondStartWithNothingSaysSo() {
  // The file handed over before was not filed: its queue would bring it back.
  QFile::remove(QueueFilePath(SettingsFolder(), DeskName()));
  ScriptedPrompter prompter;
  RecordingPlatform platform = MakeRecordingPlatform();
  ManualClock clock(QDateTime(QDate(2011, 2, 1), QTime(9, 3, 4)));
  StartSequence start(prompter, clock, platform.services, TrayIcon::Availability::Available);
  start.run();
  SingleInstance instance;
  QVERIFY(instance.claim());
  start.acceptHandOvers(instance);
  start.context().dropWindow->hide();

  QProcess second;
  second.start(QStringLiteral(QUORVANE_BINARY_DIR "/quorvane"), QStringList());
  QVERIFY(second.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
  QCOMPARE(second.exitCode(), 0);
  // Only one balloon is expected: earlier slots already made the settings, so no welcome is added
  // to the count.
  QTRY_COMPARE(prompter.balloons.size(), 1);
  QCOMPARE(prompter.balloons[0].text, QStringLiteral("Quorvane Déjà lancé"));
  QVERIFY(start.context().dropWindow->isVisible());
  QVERIFY(start.state().document.path.isEmpty());
}

// What the desktop session cannot do is said once per user, not at each start.
void TestStartSequence::sessionNoticeIsSaidOnce() {
  ManualClock clock(QDateTime(QDate(2011, 2, 1), QTime(9, 3, 4)));
  // Two passes over the same settings: the first pass says the notice, and the second finds it
  // already said.
  for (int start = 0; start < 2; ++start) {
    ScriptedPrompter prompter;
    RecordingPlatform platform = MakeRecordingPlatform();
    StartSequence sequence(prompter, clock, platform.services, TrayIcon::Availability::Available);
    // Only the drop window is made, not the full run(), since sayOnce needs nothing more here.
    sequence.createDropWindow();
    prompter.balloons.clear(); // a first start's welcome
    sequence.sayOnce(QStringLiteral("AVIS_SESSION"), QStringLiteral("Sous Wayland, ..."));
    // An empty text is expected to show nothing in either pass, so it never adds to the count.
    sequence.sayOnce(QStringLiteral("AVIS_VIDE"), QString());
    // Worked example: pass 0 expects 1 balloon (the session notice), and pass 1 expects 0 because
    // the key is remembered from pass 0.
    QCOMPARE(prompter.balloons.size(), start == 0 ? 1 : 0);
  }
}

QUORVANE_TEST_MAIN(TestStartSequence)
#include "test_start_sequence.moc"
