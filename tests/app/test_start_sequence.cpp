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
};

void TestStartSequence::firstStartWithoutAnyFolder() {
  const QString root = QDir::homePath() + QStringLiteral("/ROOT");
  QVERIFY(!QFileInfo::exists(root));
  ManualClock clock(QDateTime(QDate(2011, 2, 1), QTime(9, 3, 4)));
  {
    ScriptedPrompter prompter;
    RecordingPlatform platform = MakeRecordingPlatform();
    StartSequence start(prompter, clock, platform.services, TrayIcon::Availability::Available);
    start.run();
    AppState& state = start.state();

    // The load made ROOT and DATA, then stopped at CONF/QUORVANE, whose
    // parent does not exist; the error was shown and the start went on.
    QCOMPARE(prompter.errors.size(), 1);
    QVERIFY(QFileInfo(root + "/DATA").isDir());
    QVERIFY(!QFileInfo::exists(root + "/AIDE"));
    QCOMPARE(state.folders.settingsFile, UserIniPath());
    // The options dialog's creation derived the folders in force.
    QCOMPARE(state.folders.root, root);
    QCOMPARE(state.folders.data, root + "/data");
    QCOMPARE(state.folders.conf, root + "/conf");
    QCOMPARE(state.folders.help, root + "/help");
    // Those are made at once, so the first day's lists can be saved.
    for (const char* folder : {"/data", "/conf", "/help"})
      QVERIFY(QFileInfo(root + folder).isDir());
    AppContext& context = start.context();
    QVERIFY(context.dropWindow && context.viewer && context.options);
    QVERIFY(context.dropWindow->isVisible());
    QVERIFY(!context.viewer->isVisible());
    QVERIFY(!context.options->isVisible());
    QCOMPARE(context.options->rowValue(2), root + "/data");
    QCOMPARE(start.tray().text(), QStringLiteral("+"));

    // Closing saves what is in force; the next start creates it all.
    context.dropWindow->close();
    QVERIFY(!context.dropWindow->isVisible());
    QCOMPARE(IniReadString("DOSSIERS", "CONF", QString(), state.folders.settingsFile),
             root + "/conf");
  }
  ScriptedPrompter prompter;
  RecordingPlatform platform = MakeRecordingPlatform();
  StartSequence again(prompter, clock, platform.services, TrayIcon::Availability::Available);
  again.run();
  QVERIFY2(prompter.errors.isEmpty(), qPrintable(prompter.errors.join('\n')));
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
  start.context().dropWindow->intake().setDisplayRunner([&](DisplayKind kind) {
    displays << kind;
    return Result::success();
  });
  SingleInstance instance;
  QVERIFY(instance.claim());
  start.acceptHandOvers(instance);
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
  QTRY_COMPARE(start.state().document.path, file);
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
  QTRY_COMPARE(prompter.balloons.size(), 1);
  QCOMPARE(prompter.balloons[0].text, QStringLiteral("Quorvane Déjà lancé"));
  QVERIFY(start.context().dropWindow->isVisible());
  QVERIFY(start.state().document.path.isEmpty());
}

QUORVANE_TEST_MAIN(TestStartSequence)
#include "test_start_sequence.moc"
