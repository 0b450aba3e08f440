/*
 * Shows notices through the freedesktop notification service on the D-Bus session bus. The
 * constructor asks the service once, without waiting, whether it reads bodies as markup, and keeps
 * the answer in m_markup; notify() checks that the service is there, escapes the body when needed
 * and sends a Notify call without waiting for a reply.
 */
#include "platform/notify/desktop_notifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
  if (!isAvailable())
    return;
  // Whether the body is read as markup decides how a name with "&" or "<" is
  // sent; asked once, without waiting for the answer.
  const QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                          QStringLiteral("GetCapabilities"));
  // The watcher is a child of this object, so it goes away with it even if no answer ever comes.
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [this, watcher] {
    const QDBusPendingReply<QStringList> reply = *watcher;
    if (reply.isValid())
      m_markup = reply.value().contains(QStringLiteral("body-markup"));
    watcher->deleteLater();
  });
}

bool DesktopNotifications::isAvailable() const {
  if (!m_bus.isConnected())
    return false;
  QDBusConnectionInterface* bus = m_bus.interface();
  if (!bus)
    return false;
  // Each query here is a blocking call to the bus daemon, made again on every notify().
  if (bus->isServiceRegistered(kService).value())
    return true;
  return bus->activatableServiceNames().value().contains(kService);
}

bool DesktopNotifications::notify(const QString& title, const QString& text, int seconds) {
  if (!isAvailable())
    return false;
  QString body = text;
  body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (m_markup)
    body = body.toHtmlEscaped();
  QDBusMessage message =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quorvane"));
  // Notify's arguments in order: application name, 0 so that the notice replaces none, icon,
  // summary, body, no actions, hints, and the timeout in milliseconds, at least 1000: 5 seconds
  // gives 5000, 0 or less gives 1000.
  message << QStringLiteral("Quorvane") << uint(0) << QStringLiteral("dialog-information") << title
          << body << QStringList() << hints << qMax(1, seconds) * 1000;
  // Sent without waiting: a stalled service must not freeze the window.
  return m_bus.send(message);
}
