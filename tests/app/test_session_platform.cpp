/*
 * Checks ChooseSessionPlatform against environments built only from each row's NAME=value entries,
 * so nothing of the tester's own session gets in. Each row gives the expected Qt platform name,
 * empty when none is forced, and the expected start of the notice, empty when nothing is to be
 * said. choice compares the platform exactly but checks only the start of the notice, so the rest
 * of the wording may change.
 */
#include "app/session_platform.h"

#include "test_main.h"

#include <QTest>

// On a Wayland session the program goes through XWayland when it can, so the
// drop window stays on top; what the session cannot do is said.
class TestSessionPlatform : public QObject {
  Q_OBJECT
private slots:
  void choice_data() {
    QTest::addColumn<QStringList>("environment"); // NAME=value
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("noticeStart"); // empty: nothing to say
    // In a plain X11 session nothing is forced and nothing is said.
    QTest::newRow("X11 session") << QStringList{"DISPLAY=:0", "XDG_SESSION_TYPE=x11"} << ""
                                 << "";
    // When both displays are present, xcb is forced and the notice says the program goes through
    // XWayland.
    QTest::newRow("Wayland with XWayland")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland"}
        << "xcb"
        << "Session Wayland : Quorvane passe par XWayland";
    // Without DISPLAY there is no XWayland to go through, so nothing is forced and the notice
    // warns that the window cannot stay on top.
    QTest::newRow("Wayland without XWayland")
        << QStringList{"WAYLAND_DISPLAY=wayland-0"} << ""
        << "Sous Wayland, la fenêtre jaune ne peut pas rester au-dessus";
    // A platform the user chose through QT_QPA_PLATFORM is left alone, even when DISPLAY would
    // allow xcb.
    QTest::newRow("Wayland asked for by the user")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=wayland"} << ""
        << "Sous Wayland, la fenêtre jaune ne peut pas rester au-dessus";
    // When the user already asked for xcb, nothing is forced, but the XWayland notice is still
    // given.
    QTest::newRow("X11 asked for on Wayland")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=xcb"} << ""
        << "Session Wayland : Quorvane passe par XWayland";
    // With offscreen or with no display variables at all, nothing is forced and nothing is said.
    QTest::newRow("offscreen, as in tests") << QStringList{"QT_QPA_PLATFORM=offscreen"} << ""
                                            << "";
    QTest::newRow("no display at all") << QStringList{} << ""
                                       << "";
  }
  void choice() {
    QFETCH(QStringList, environment);
    QFETCH(QString, platform);
    QFETCH(QString, noticeStart);
    QProcessEnvironment env;
    for (const QString& entry : environment)
      env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    const SessionPlatform chosen = ChooseSessionPlatform(env);
    // qtPlatform is Latin-1 text, so it is converted before comparing it with the row.
    QCOMPARE(QString::fromLatin1(chosen.qtPlatform), platform);
    if (noticeStart.isEmpty())
      QVERIFY2(chosen.notice.isEmpty(), qPrintable(chosen.notice));
    else
      QVERIFY2(chosen.notice.startsWith(noticeStart), qPrintable(chosen.notice));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestSessionPlatform)
#include "test_session_platform.moc"
