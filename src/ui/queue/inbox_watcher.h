#pragma once

#include <QObject>
#include <QString>

#include <memory>

class InboxClaimer;
class QThread;
class QTimer;

// Looks at the inbox on its own thread, so that a slow or stalled network
// folder never freezes a window.
class InboxPoller : public QObject {
  Q_OBJECT
public:
  InboxPoller(QString deskName, int intervalMs);
  ~InboxPoller() override;

public slots:
  void watch(const QString& inbox);
  void leaveAlone(const QString& inboxPath);
  void poll();

signals:
  void claimed(const QString& claimedPath, const QString& inboxPath);

private:
  QString m_desk;
  int m_interval;
  QTimer* m_timer = nullptr;
  std::unique_ptr<InboxClaimer> m_claimer;
};

// The watched inbox of this desk: every few seconds the files found complete
// are claimed and handed to the queue. Files this desk took in an earlier
// session and still holds come first.
class InboxWatcher : public QObject {
  Q_OBJECT
public:
  InboxWatcher(const QString& deskName, int intervalMs = 2000, QObject* parent = nullptr);
  ~InboxWatcher() override;

  // Watches this folder from now on; an empty one watches nothing.
  void watch(const QString& inbox);
  // A file given back is left to the other desks while it stays unchanged.
  void leaveAlone(const QString& inboxPath);

signals:
  void claimed(const QString& claimedPath, const QString& inboxPath);

private:
  QThread* m_thread = nullptr;
  InboxPoller* m_poller = nullptr;
};
