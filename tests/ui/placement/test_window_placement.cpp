#include "core/clock/clock.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "core/settings/window_geometry.h"
#include "recording_platform.h"
#include "scripted_prompter.h"
#include "ui/app_context.h"
#include "ui/drop/drop_window.h"
#include "ui/tray/tray_icon.h"
#include "ui/viewer/viewer_window.h"
#include "ui/widgets/frame_placement.h"

#include "test_main.h"
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QTest>

// The windows on a real X server with a window manager, which frames them
// after they are mapped: what is saved at close is what comes back at the
// next start, however many starts there are.
class TestWindowPlacement : public QObject {
  Q_OBJECT

  QProcess m_wm;
  QTemporaryDir m_root;

  struct Start {
    AppState state;
    ScriptedPrompter prompter;
    ManualClock clock{QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3))};
    RecordingPlatform platform = MakeRecordingPlatform();
    AppContext context{state, prompter, clock, platform.services};
    TrayIcon tray{TrayIcon::Availability::Available};
  };

  static QString stored(const QString& key) {
    return IniReadString(GetExeBaseName(false), key, QString(), UserIniPath());
  }
  // The window manager has put its frame around the window and the frame has
  // been fitted to what was asked.
  static bool framed(QWidget& window) {
    return window.frameGeometry().size() != window.geometry().size();
  }

private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      QSKIP("needs the X server the test runner starts");
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
      QSKIP("openbox is not installed (scripts/install-deps.sh installs it)");
    m_wm.start(openbox, {QStringLiteral("--sm-disable")});
    QVERIFY(m_wm.waitForStarted());
    // The manager has taken the screen over once it frames a window mapped
    // anew: a window mapped before then would be adopted where it stands,
    // title bar off the screen, on a loaded machine.
    QWidget probe;
    probe.resize(120, 80);
    bool managed = false;
    for (int attempt = 0; attempt < 15 && !managed; ++attempt) {
      probe.show();
      QVERIFY(QTest::qWaitForWindowExposed(&probe));
      managed = QTest::qWaitFor([&] { return framed(probe); }, 1000);
      probe.hide();
    }
    QVERIFY(managed);
    QVERIFY(m_root.isValid());
    QFile::remove(UserIniPath());
  }
  void cleanupTestCase() {
    if (m_wm.state() != QProcess::NotRunning) {
      m_wm.terminate();
      m_wm.waitForFinished(3000);
    }
  }

  // Started and closed ten times, the drop window keeps its frame to the
  // pixel: the decorations are not added again at each start.
  void dropWindowSameAfterTenStarts() {
    QStringList saved;
    QRect firstFrame;
    for (int start = 0; start < 10; ++start) {
      Start s;
      DropWindow window(s.context, s.tray);
      const Result loaded = window.loadConfiguration();
      QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QTRY_VERIFY(framed(window));
      QTRY_COMPARE(window.placement().normalFrame(), window.frameGeometry());
      if (start == 0)
        firstFrame = window.frameGeometry();
      QCOMPARE(window.frameGeometry(), firstFrame);
      window.close(); // to the tray, saving its geometry
      QVERIFY(s.prompter.errors.isEmpty());
      saved << stored(QStringLiteral("Form1"));
    }
    QCOMPARE(saved.first(), FormatFormPosition(firstFrame));
    QCOMPARE(saved, QStringList(10, saved.first()));
  }

  // A maximised viewer comes back maximised, and its normal frame is the one
  // it had before it was maximised.
  void maximisedViewerComesBackMaximised() {
    const QRect normal(120, 60, 900, 700);
    QVERIFY(SaveFormPosition(QStringLiteral("Frm_VISUDOC"), normal, UserIniPath()).ok());
    QVERIFY(SaveFormMaximised(QStringLiteral("Frm_VISUDOC"), false, UserIniPath()).ok());
    for (int start = 0; start < 3; ++start) {
      Start s;
      s.state.folders.settingsFile = UserIniPath();
      s.state.folders.conf = m_root.path();
      ViewerWindow viewer(s.context);
      viewer.show();
      QVERIFY(QTest::qWaitForWindowExposed(&viewer));
      if (start == 0) {
        QTRY_COMPARE(viewer.frameGeometry(), normal);
        viewer.showMaximized();
      }
      QTRY_VERIFY(viewer.isMaximized());
      const QRect work = viewer.screen()->availableGeometry();
      QTRY_VERIFY(viewer.frameGeometry().width() >= work.width() - 2);
      QVERIFY(viewer.close());
      QVERIFY2(s.prompter.errors.isEmpty(), qPrintable(s.prompter.errors.join('\n')));
      QCOMPARE(stored(QStringLiteral("Frm_VISUDOC")), FormatFormPosition(normal));
      QCOMPARE(stored(QStringLiteral("Frm_VISUDOC_MAXIMISE")), QStringLiteral("1"));
    }
    Start s;
    s.state.folders.settingsFile = UserIniPath();
    s.state.folders.conf = m_root.path();
    ViewerWindow viewer(s.context);
    viewer.show();
    QTRY_VERIFY(viewer.isMaximized());
    viewer.showNormal();
    QTRY_COMPARE(viewer.frameGeometry(), normal);
  }

  // Saved on a screen that is no longer there, the window comes back where
  // it can be seen and taken with the mouse.
  void windowSavedOffScreenComesBack() {
    QVERIFY(
        SaveFormPosition(QStringLiteral("Form1"), QRect(900, 3000, 219, 195), UserIniPath()).ok());
    Start s;
    DropWindow window(s.context, s.tray);
    QVERIFY(window.loadConfiguration().ok());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(framed(window));
    const QRect work = window.screen()->availableGeometry();
    QTRY_VERIFY2(work.contains(window.frameGeometry()),
                 qPrintable(FormatFormPosition(window.frameGeometry())));
    QCOMPARE(window.frameGeometry().size(), QSize(219, 195));
  }
};

QUORVANE_TEST_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
