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
  xcb_connection_t* connection = g_keepAlive;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const char name[] = "_NET_CLIENT_LIST";
  int count = -1;
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
  if (atom && atom->atom != XCB_ATOM_NONE) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096),
        nullptr);
    if (reply && reply->type == XCB_ATOM_WINDOW) {
      count = xcb_get_property_value_length(reply) / 4;
    }
    std::free(reply);
  }
  std::free(atom);
  return count;
}

QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

} // namespace

class TestDesktopWindows : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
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

  void titleRule_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("closes");
    // The Windows captions.
    QTest::newRow("recycle bin") << "Corbeille" << true;
    QTest::newRow("documents") << "Mes documents" << true;
    QTest::newRow("documents and more") << "Mes documents - Notes" << false;
    QTest::newRow("search results") << "Résultats de la recherche" << true;
    QTest::newRow("Résultats alone") << "Résultats" << true;
    QTest::newRow("Résultats inside") << "Les Résultats" << false;
    QTest::newRow("drive path") << "C:\\ROOT\\DATA\\EXEMPLE PATIENTE 01-02-1970" << true;
    QTest::newRow("drive root") << "D:\\" << true;
    QTest::newRow("drive alone") << "D:" << false;
    QTest::newRow("colon first") << ":\\x" << false;
    // The Linux equivalents.
    QTest::newRow("absolute path of a missing folder")
        << "/tmp/ROOT/DATA/EXEMPLE PATIENTE 01-02-1970" << true;
    QTest::newRow("existing folder") << QDir::tempPath() << true;
    QTest::newRow("folder in Thunar") << QDir::tempPath() + " - Thunar" << true;
    QTest::newRow("Trash") << "Trash" << true;
    QTest::newRow("Corbeille in Nautilus") << "Corbeille - Nautilus" << true;
    QTest::newRow("opened folder's name") << "DUPONT MARIE 03-04-1980" << true;
    QTest::newRow("opened folder's name in Dolphin") << "DUPONT MARIE 03-04-1980 — Dolphin" << true;
    QTest::newRow("another folder's name") << "MARTIN JEANNE 05-06-1990" << false;
    QTest::newRow("an editor's window") << "Notes de service - Mousepad" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("relative path") << "tmp/ROOT" << false;
  }
  void titleRule() {
    QFETCH(QString, title);
    QFETCH(bool, closes);
    QCOMPARE(IsFolderWindowTitle(title, {QStringLiteral("DUPONT MARIE 03-04-1980")}), closes);
  }

  // An editor showing a file's path is not a folder window.
  void fileTitleIsNotAFolder() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(!IsFolderWindowTitle(file, {}));
    QVERIFY(!IsFolderWindowTitle(file + QStringLiteral(" - Mousepad"), {}));
    QVERIFY(IsFolderWindowTitle(dir.path(), {}));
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
      QTRY_VERIFY_WITH_TIMEOUT(ManagedWindowCount() >= 0 || manager.state() != QProcess::Running,
                               10000);
      QVERIFY2(manager.state() == QProcess::Running, manager.readAllStandardError().constData());
    }

    QTemporaryDir dir;
    const QString editedFile = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(editedFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QStringList toClose = {QStringLiteral("/tmp/ROOT/DATA/EXEMPLE PATIENTE 01-02-1970"),
                                 QStringLiteral("Résultats de la recherche"),
                                 QStringLiteral("C:\\ROOT\\DATA"),
                                 QStringLiteral("Corbeille"),
                                 QStringLiteral("Mes documents"),
                                 QStringLiteral("Trash - Thunar"),
                                 QStringLiteral("DUPONT MARIE 03-04-1980")};
    const QStringList toKeep = {QStringLiteral("Mes documents - Notes"), QStringLiteral("D:"),
                                QStringLiteral("Notes de service"),
                                editedFile + QStringLiteral(" - Mousepad")};

    QProcess helper;
    helper.start(QStringLiteral(WINDOW_TITLE_HELPER), toClose + toKeep);
    QVERIFY(helper.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += helper.readAllStandardOutput()).contains("READY\n"), 10000);
    if (windowManager) {
      QTRY_VERIFY_WITH_TIMEOUT(ManagedWindowCount() >= toClose.size() + toKeep.size(), 10000);
    }

    X11DesktopWindows windows;
    windows.rememberOpenedFolder(QStringLiteral("/srv/ROOT/DATA/DUPONT MARIE 03-04-1980/"));
    windows.closeFolderWindows();
    QCOMPARE(windows.notice(), QString());
    QCOMPARE(Sorted(windows.lastClosed()), Sorted(toClose));

    // Each window hears the request itself; the others hear nothing.
    QSet<QString> closed;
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
    QTest::qWait(300);
    output += helper.readAllStandardOutput();
    for (const QByteArray& line : output.split('\n')) {
      if (line.startsWith("CLOSED ")) {
        closed.insert(QString::fromUtf8(line.mid(7)));
      }
    }
    QCOMPARE(Sorted(closed.values()), Sorted(toClose));
    QCOMPARE(helper.state(), QProcess::Running); // asked, never killed

    helper.terminate();
    QVERIFY(helper.waitForFinished(5000));
    if (windowManager) {
      manager.terminate();
      manager.waitForFinished(5000);
    }
  }

  void waylandDoesNothingAndSaysSo() {
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    X11DesktopWindows windows;
    windows.closeFolderWindows();
    windows.closeFolderWindows();
    qputenv("DISPLAY", display);
    qunsetenv("WAYLAND_DISPLAY");
    QVERIFY(windows.lastClosed().isEmpty());
    QVERIFY2(windows.notice().contains(QStringLiteral("Wayland")), qPrintable(windows.notice()));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestDesktopWindows)
#include "test_desktop_windows.moc"
