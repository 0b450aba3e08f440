#include "core/patients/index_lock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace {

constexpr int kPollMs = 25;

// Whether the lock file names a holder: a process number, the program and
// the desk, one a line. An empty, cut or unreadable file names none.
bool namesHolder(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return !file.exists(); // gone meanwhile: nothing to clear
  const QList<QByteArray> lines = file.read(4096).split('\n');
  bool ok = false;
  const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
  return ok && pid > 0 && lines.size() >= 3 && !lines.at(2).trimmed().isEmpty();
}

} // namespace

IndexLock::IndexLock(const QString& patientFolder)
    : m_lock(lockPath(patientFolder)), m_path(lockPath(patientFolder)) {
  m_lock.setStaleLockTime(StaleLockMs);
}

QString IndexLock::lockPath(const QString& patientFolder) {
  return patientFolder + QStringLiteral("/.quorvane-index.lock");
}

QStringList IndexLock::fileNames() {
  return {QStringLiteral(".quorvane-index.lock"), QStringLiteral(".quorvane-index.lock.rmlock")};
}

bool IndexLock::acquire(int waitMs) {
  const QDeadlineTimer deadline(waitMs);
  bool seenWithoutHolder = false;
  for (;;) {
    if (m_lock.tryLock(0)) {
      m_busy = false;
      return true;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
      m_busy = false;
      return true;
    }
    // Seen twice without a holder, a poll apart: not a desk that has just
    // made the file and is writing its name into it, but a crash's leftover.
    if (!namesHolder(m_path)) {
      if (seenWithoutHolder) {
        m_lock.removeStaleLockFile();
        seenWithoutHolder = false;
        continue;
      }
      seenWithoutHolder = true;
    } else {
      seenWithoutHolder = false;
    }
    if (deadline.hasExpired()) {
      m_busy = true;
      return false;
    }
    QThread::msleep(kPollMs);
  }
}
