/*
 * Tests TitleShowsFolder and X11DesktopWindows, which pick out and close the windows that show a
 * patient folder remembered as opened. The title rule is checked with a data table. The closing
 * case runs a helper that opens windows with the given titles, prints READY, and then prints
 * CLOSED with the title for each window asked to close. That case runs once on a bare X server and
 * once under openbox, and the helpers' output is read through QProcess. A last case checks that
 * under Wayland nothing is closed and a notice says why.
 */
#include "platform/desktop/desktop_windows_x11.h"
#include "platform/desktop/folder_window_rule.h"

#include "test_main.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// A connection held for the whole test: an X server without clients resets
// itself, and a client connecting during the reset is refused.
xcb_connection_t* g_keepAlive = nullptr;

// How many windows the window manager manages (its client list), read
// straight from the X server; -1 before a manager has made the list.
int ManagedWindowCount() {
  // Uses the connection opened in initTestCase; it is only called from the case that has already
  // skipped when there is none.
  xcb_connection_t* connection = g_keepAlive;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const char name[] = "_NET_CLIENT_LIST";
  int count = -1;
  // only_if_exists is 1, so the atom is not created; XCB_ATOM_NONE then means no manager has named
  // the list yet, and the count stays -1.
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
  if (atom && atom->atom != XCB_ATOM_NONE) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096),
        nullptr);
    if (reply && reply->type == XCB_ATOM_WINDOW) {
      // The value length is in bytes and each window id takes 4; for example, 24 bytes give 6
      // windows.
      count = xcb_get_property_value_length(reply) / 4;
    }
    // free accepts null, so a failed request needs no separate check before freeing.
    std::free(reply);
  }
  std::free(atom);
  return count;
}

// Takes the list by value and returns it sorted, so lists compare equal whatever order the windows
// were found in.
QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

} // namespace

class TestDesktopWindows : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    // Without DISPLAY no connection is made, and the X case later skips itself.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
      g_keepAlive = xcb_connect(nullptr, nullptr);
      QVERIFY(!xcb_connection_has_error(g_keepAlive));
    }
  }
  void cleanupTestCase() {
    if (g_keepAlive) {
      xcb_disconnect(g_keepAlive);
    }
  }

  // A window shows the folder when its title is the folder's name or full
  // path, alone or followed by the file manager's name; nothing else.
  void titleRule_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("shows");
    QTest::newRow("name") << "DUPONT MARIE 03-04-1980" << true;
    QTest::newRow("name in Thunar") << "DUPONT MARIE 03-04-1980 - Thunar" << true;
    QTest::newRow("name in Dolphin") << "DUPONT MARIE 03-04-1980 — Dolphin" << true;
    QTest::newRow("full path") << "/srv/ROOT/DATA/DUPONT MARIE 03-04-1980" << true;
    QTest::newRow("full path with a slash") << "/srv/ROOT/DATA/DUPONT MARIE 03-04-1980/" << true;
    QTest::newRow("another patient") << "DUPONT MARIE 03-04-1981" << false;
    QTest::newRow("the data folder") << "/srv/ROOT/DATA" << false;
    QTest::newRow("the user's documents") << "Documents - Nautilus" << false;
    QTest::newRow("a path elsewhere") << "/home/secretariat/Documents" << false;
    QTest::newRow("the trash") << "Corbeille" << false;
    QTest::newRow("search results") << "Résultats de la recherche" << false;
    QTest::newRow("a Windows path") << "C:\\ROOT\\DATA" << false;
    QTest::newRow("name inside another title") << "Notes on DUPONT MARIE 03-04-1980" << false;
    QTest::newRow("empty") << "" << false;
  }
  void titleRule() {
    QFETCH(QString, title);
    QFETCH(bool, shows);
    // The folder is given with a trailing slash, as rememberOpenedFolder gets it below; the full
    // path rows must match both with and without one.
    QCOMPARE(TitleShowsFolder(title, QStringLiteral("/srv/ROOT/DATA/DUPONT MARIE 03-04-1980/")),
             shows);
  }

  void closesFolderWindowsOnly_data() {
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("bare X server") << false;
    QTest::newRow("EWMH window manager (openbox)") << true;
  }
  void closesFolderWindowsOnly() {
    QFETCH(bool, windowManager);
    if (!g_keepAlive) {
      QSKIP("needs the X server the test runner starts");
    }
    QProcess manager;
    if (windowManager) {
      const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
      if (openbox.isEmpty()) {
        QSKIP("openbox is not installed");
      }
      manager.start(openbox, {QStringLiteral("--sm-disable")});
      QVERIFY(manager.waitForStarted());
      // Waits until openbox has published its client list or has exited; the next check tells
      // which, printing its stderr on failure.
      QTRY_VERIFY_WITH_TIMEOUT(ManagedWindowCount() >= 0 || manager.state() != QProcess::Running,
                               10000);
      QVERIFY2(manager.state() == QProcess::Running, manager.readAllStandardError().constData());
    }

    // The user's own windows, there before the folder was opened: a tab
    // of theirs showing the patient's folder included.
    const QString folder = QStringLiteral("/srv/ROOT/DATA/DUPONT MARIE 03-04-1980");
    const QStringList before = {QStringLiteral("DUPONT MARIE 03-04-1980 — Dolphin"),
                                QStringLiteral("/home/secretariat/Documents"),
                                QStringLiteral("Corbeille"),
                                QStringLiteral("Résultats de la recherche")};
    QProcess users;
    users.start(QStringLiteral(WINDOW_TITLE_HELPER), before);
    QVERIFY(users.waitForStarted());
    QByteArray usersOutput;
    // Output may arrive in pieces, so it is gathered until READY, which comes once every window is
    // shown.
    QTRY_VERIFY_WITH_TIMEOUT((usersOutput += users.readAllStandardOutput()).contains("READY\n"),
                             10000);
    if (windowManager)
      QTRY_VERIFY_WITH_TIMEOUT(ManagedWindowCount() >= before.size(), 10000);

    X11DesktopWindows windows;
    // Remembered before the new windows appear: the older Dolphin window with the folder's name
    // must be left open.
    windows.rememberOpenedFolder(folder + QStringLiteral("/"));

    // The file manager opens the folder: new windows, only two of which show
    // nothing but it.
    const QStringList toClose = {QStringLiteral("DUPONT MARIE 03-04-1980 - Thunar"), folder};
    // Another patient and another folder, so neither title matches the rule.
    const QStringList toKeep = {QStringLiteral("Documents - Thunar"),
                                QStringLiteral("MARTIN JEANNE 05-06-1990")};
    QProcess helper;
    helper.start(QStringLiteral(WINDOW_TITLE_HELPER), toClose + toKeep);
    QVERIFY(helper.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += helper.readAllStandardOutput()).contains("READY\n"), 10000);
    if (windowManager) {
      QTRY_VERIFY_WITH_TIMEOUT(
          ManagedWindowCount() >= before.size() + toClose.size() + toKeep.size(), 10000);
    }

    windows.closeFolderWindows();
    QCOMPARE(windows.notice(), QString());
    QCOMPARE(Sorted(windows.lastClosed()), Sorted(toClose));

    // Each window hears the request itself; the others hear nothing.
    QSet<QString> closed;
    // The lambda runs on each retry and rebuilds the set from all the output gathered so far, so a
    // CLOSED line split across reads is counted whole.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          output += helper.readAllStandardOutput();
          closed.clear();
          for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("CLOSED ")) {
              closed.insert(QString::fromUtf8(line.mid(7)));
            }
          }
          return closed.size() >= toClose.size();
        }(),
        10000);
    // Waits a little longer so that a CLOSED line from a window that should stay open would appear
    // before the final comparison.
    QTest::qWait(300);
    output += helper.readAllStandardOutput();
    for (const QByteArray& line : output.split('\n')) {
      if (line.startsWith("CLOSED ")) {
        closed.insert(QString::fromUtf8(line.mid(7)));
      }
    }
    QCOMPARE(Sorted(closed.values()), Sorted(toClose));
    QCOMPARE(helper.state(), QProcess::Running); // asked, never killed
    usersOutput += users.readAllStandardOutput();
    QVERIFY2(!usersOutput.contains("CLOSED"), usersOutput.constData()); // the user's windows stay
    users.terminate();
    QVERIFY(users.waitForFinished(5000));

    helper.terminate();
    QVERIFY(helper.waitForFinished(5000));
    if (windowManager) {
      manager.terminate();
      manager.waitForFinished(5000);
    }
  }

  void waylandDoesNothingAndSaysSo() {
    const QByteArray display = qgetenv("DISPLAY");
    // Removing DISPLAY and setting WAYLAND_DISPLAY makes the object see a Wayland session; both
    // are restored before any check can end the case early.
    qunsetenv("DISPLAY");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    X11DesktopWindows windows;
    windows.closeFolderWindows();
    // A second call must still leave nothing closed and the notice in place.
    windows.closeFolderWindows();
    qputenv("DISPLAY", display);
    qunsetenv("WAYLAND_DISPLAY");
    QVERIFY(windows.lastClosed().isEmpty());
    QVERIFY2(windows.notice().contains(QStringLiteral("Wayland")), qPrintable(windows.notice()));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestDesktopWindows)
#include "test_desktop_windows.moc"
