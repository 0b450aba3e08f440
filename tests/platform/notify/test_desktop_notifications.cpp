#include "platform/notify/desktop_notifications.h"
#include "ui/tray/tray_icon.h"

#include "test_main.h"
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QWidget>

#include <QTest>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");

// A desktop's notification service, as far as the program talks to it.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
  struct Notice {
    QString application;
    QString title;
    QString body;
    int timeout;
  };
  QList<Notice> notices;
  QStringList capabilities{QStringLiteral("body")};

public slots:
  QStringList GetCapabilities() { return capabilities; }
  uint Notify(const QString& application, uint, const QString&, const QString& title,
              const QString& body, const QStringList&, const QVariantMap&, int timeout) {
    notices.append({application, title, body, timeout});
    return uint(notices.size());
  }
};
} // namespace

// Without a tray the balloons go to the desktop's notification service over
// a session bus (a private one here); with no service they stay in the popup
// beside the drop window.
class TestDesktopNotifications : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QProcess m_daemon;
  QString m_address;

  QDBusConnection connect(const QString& name) {
    return QDBusConnection::connectToBus(m_address, name);
  }

private slots:
  void initTestCase() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
      QSKIP("dbus-daemon is not installed (scripts/install-deps.sh installs it)");
    m_address = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("bus"));
    // A bus of its own with no service to start: only what the test registers
    // is there, whatever the machine has installed.
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>" +
        m_address.toUtf8() +
        "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
        "<allow own=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n");
    config.close();
    m_daemon.start(
        daemon, {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config.fileName()});
    QVERIFY(m_daemon.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir.filePath(QStringLiteral("bus"))), 10000);
  }
  void cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    m_daemon.terminate();
    m_daemon.waitForFinished(3000);
  }

  void noBusOrNoServiceSaysSo() {
    DesktopNotifications offline(QDBusConnection(QStringLiteral("never connected")));
    QVERIFY(!offline.isAvailable());
    QVERIFY(!offline.notify(QStringLiteral("T"), QStringLiteral("x"), 10));

    DesktopNotifications nobody(connect(QStringLiteral("client")));
    QVERIFY(!nobody.isAvailable());
    QVERIFY(!nobody.notify(QStringLiteral("T"), QStringLiteral("x"), 10));

    // The tray's popup then says it.
    TrayIcon tray(TrayIcon::Availability::Unavailable);
    tray.setDesktopNotifications(&nobody);
    QWidget anchor;
    anchor.setGeometry(100, 100, 219, 195);
    tray.setAnchor(&anchor);
    tray.showBalloon(QStringLiteral("ECHO"), QStringLiteral("Ajouté à la liste"), 10);
    QVERIFY(tray.balloonPopup());
    QVERIFY(tray.balloonPopup()->isVisible());
    tray.setDesktopNotifications(nullptr);
  }

  void balloonsBecomeDesktopNotices() {
    FakeNotificationServer server;
    QDBusConnection serverBus = connect(QStringLiteral("server"));
    QVERIFY(serverBus.isConnected());
    QVERIFY(serverBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                     QDBusConnection::ExportAllSlots));
    QVERIFY(serverBus.registerService(kService));

    DesktopNotifications notices(connect(QStringLiteral("client")));
    QTRY_VERIFY(notices.isAvailable());
    TrayIcon tray(TrayIcon::Availability::Unavailable);
    tray.setDesktopNotifications(&notices);
    tray.showBalloon(QStringLiteral("Chargement en cours ..."),
                     QStringLiteral("LETTRE.PDF\r<Dupont & fils>"), 10);
    QTRY_COMPARE(server.notices.size(), 1);
    QCOMPARE(server.notices[0].application, QStringLiteral("Quorvane"));
    QCOMPARE(server.notices[0].title, QStringLiteral("Chargement en cours ..."));
    // A plain-text service gets the text as it is, one line per line.
    QCOMPARE(server.notices[0].body, QStringLiteral("LETTRE.PDF\n<Dupont & fils>"));
    QCOMPARE(server.notices[0].timeout, 10000);
    QVERIFY(!tray.balloonPopup()); // no popup besides
    tray.setDesktopNotifications(nullptr);
    serverBus.unregisterService(kService);
  }

  // A service that reads markup gets the text escaped, so a name is never
  // taken for markup.
  void markupServiceGetsEscapedText() {
    FakeNotificationServer server;
    server.capabilities << QStringLiteral("body-markup");
    QDBusConnection serverBus = connect(QStringLiteral("server"));
    QVERIFY(serverBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                     QDBusConnection::ExportAllSlots));
    QVERIFY(serverBus.registerService(kService));
    DesktopNotifications notices(connect(QStringLiteral("client")));
    // The capabilities are asked without waiting; let the answer in.
    QTest::qWait(200);
    QVERIFY(notices.notify(QStringLiteral("DUPONT"), QStringLiteral("<b>& co"), 5));
    QTRY_COMPARE(server.notices.size(), 1);
    QCOMPARE(server.notices[0].body, QStringLiteral("&lt;b&gt;&amp; co"));
    QCOMPARE(server.notices[0].timeout, 5000);
    serverBus.unregisterService(kService);
    serverBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
  }
};

QUORVANE_TEST_MAIN(TestDesktopNotifications)
#include "test_desktop_notifications.moc"
