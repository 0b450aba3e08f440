/*
 * Runs an InboxClaimer on a worker thread. InboxWatcher owns the thread and sends watch and
 * leaveAlone as queued calls to an InboxPoller that lives there. The poller polls on a timer and
 * re-emits each claimed document through InboxWatcher's own claimed signal, which arrives on the
 * watcher's thread.
 */
#include "ui/queue/inbox_watcher.h"

#include "core/inbox/inbox_claimer.h"

#include <QThread>
#include <QTimer>

InboxPoller::InboxPoller(QString deskName, int intervalMs)
    : m_desk(std::move(deskName)), m_interval(intervalMs) {}

InboxPoller::~InboxPoller() = default;

void InboxPoller::watch(const QString& inbox) {
  // The timer is created on the first watch, which runs on the worker thread, so the timer and its
  // timeouts belong to that thread.
  if (!m_timer) {
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &InboxPoller::poll);
  }
  // The old claimer is stopped and dropped first, so a new folder never mixes with the old one and
  // an empty folder ends the watching.
  m_timer->stop();
  m_claimer.reset();
  if (inbox.isEmpty())
    return;
  m_claimer = std::make_unique<InboxClaimer>(inbox, m_desk);
  for (const QueuedDocument& document : m_claimer->claimedEarlier())
    emit claimed(document.path, document.inboxPath);
  m_timer->start(m_interval);
}

void InboxPoller::leaveAlone(const QString& inboxPath) {
  if (m_claimer)
    m_claimer->leaveAlone(inboxPath);
}

void InboxPoller::poll() {
  if (!m_claimer)
    return;
  for (const QueuedDocument& document : m_claimer->poll())
    emit claimed(document.path, document.inboxPath);
}

InboxWatcher::InboxWatcher(const QString& deskName, int intervalMs, QObject* parent)
    : QObject(parent), m_thread(new QThread(this)),
      m_poller(new InboxPoller(deskName, intervalMs)) {
  m_thread->setObjectName(QStringLiteral("InboxWatcher"));
  m_poller->moveToThread(m_thread);
  connect(m_thread, &QThread::finished, m_poller, &QObject::deleteLater);
  connect(m_poller, &InboxPoller::claimed, this, &InboxWatcher::claimed);
  m_thread->start();
}

InboxWatcher::~InboxWatcher() {
  m_thread->quit();
  m_thread->wait();
}

void InboxWatcher::watch(const QString& inbox) {
  QMetaObject::invokeMethod(m_poller, "watch", Qt::QueuedConnection, Q_ARG(QString, inbox));
}

void InboxWatcher::leaveAlone(const QString& inboxPath) {
  QMetaObject::invokeMethod(m_poller, "leaveAlone", Qt::QueuedConnection,
                            Q_ARG(QString, inboxPath));
}
