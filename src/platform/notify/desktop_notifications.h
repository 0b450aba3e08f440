#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Notices shown by the desktop itself (the freedesktop notification service,
// org.freedesktop.Notifications, on the session bus): where the desktop's
// panel has no tray (GNOME without an extension), the balloons the tray
// would show come this way. Nothing here waits for the service: a notice is
// sent and the window goes on.
class DesktopNotifications : public QObject {
  Q_OBJECT
public:
  explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);

  // True when a notification service is running on the bus, or can be
  // started by it.
  bool isAvailable() const;

  // Sends a notice that goes away after `seconds`; false when it could not be
  // sent (no bus, no service).
  bool notify(const QString& title, const QString& text, int seconds);

private:
  QDBusConnection m_bus;
  bool m_markup = false; // the service reads the body as markup: it is escaped
};
