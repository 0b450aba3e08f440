#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

// The lock a workstation holds on a patient folder while it writes the
// folder's index, so that two desks filing into one folder at the same
// minute do not lose each other's entries.
//
// Taking it never holds the window: it waits a fraction of a second at most.
// A lock whose holder cannot be known (an empty lock file, left by a crash
// between its creation and its first write, or one that cannot be read) is
// stale at once; a lock of a process of this desk that has ended is stale
// too; a lock of another desk is stale once it is older than the stale time.
class IndexLock {
public:
  static constexpr int StaleLockMs = 30000;
  static constexpr int DefaultWaitMs = 500;

  explicit IndexLock(const QString& patientFolder);

  // True when the lock is held. False when another holder keeps it past
  // `waitMs`; also true, without a lock, when the folder does not let a lock
  // be made at all (a read-only folder): the write itself then says why.
  bool acquire(int waitMs = DefaultWaitMs);
  bool busy() const { return m_busy; }
  // Lets the lock go before the end of the holder's scope.
  void release() { m_lock.unlock(); }

  static QString lockPath(const QString& patientFolder);
  // The lock's own name, hidden, and the name Qt uses while removing it.
  static QStringList fileNames();

private:
  QLockFile m_lock;
  QString m_path;
  bool m_busy = false;
};
