/*
 * Runs one child program at a time and turns its merged output into lineRead signals and its end
 * into finished. Output piles up in m_pending: readOutput appends each chunk, and emitLines sends
 * every complete line while it keeps an unfinished tail until more arrives or the process ends. A
 * new start replaces the previous finished QProcess. The finished handler checks that its process
 * is still the current one, so a replaced object's late signal emits nothing.
 */
#include "platform/copy/folder_copy_process.h"

FolderCopyProcess::FolderCopyProcess(QObject* parent) : QObject(parent) {}

FolderCopyProcess::~FolderCopyProcess() {
  // Disconnecting keeps the child's signals from reaching this object while it is being destroyed.
  if (m_process) {
    // Nobody listens any more; the child is stopped by the process object.
    m_process->disconnect(this);
  }
}

bool FolderCopyProcess::isRunning() const {
  return m_process && m_process->state() != QProcess::NotRunning;
}

Result FolderCopyProcess::start(const QString& program, const QStringList& arguments) {
  if (isRunning()) {
    return Result::failure(QStringLiteral("Une copie est déjà en cours."));
  }
  if (m_process) {
    // The old process object is released through the event loop rather than at once.
    m_process->deleteLater();
  }
  // Drops any tail left from the previous run so it cannot prefix the new output.
  m_pending.clear();
  m_process = new QProcess(this);
  // The errors go into the strip with the rest, as a console shows them.
  m_process->setProcessChannelMode(QProcess::MergedChannels);
  connect(m_process, &QProcess::readyReadStandardOutput, this, &FolderCopyProcess::readOutput);
  QProcess* process = m_process;
  connect(process, &QProcess::finished, this,
          [this, process](int exitCode, QProcess::ExitStatus status) {
            if (process != m_process) {
              return;
            }
            // Reads the last bytes before flushing, so a final line without its end still comes
            // out before finished.
            readOutput();
            emitLines(true);
            emit finished(status == QProcess::NormalExit, exitCode);
          });
  process->start(program, arguments, QIODevice::ReadOnly);
  // Only the start is awaited: the system tells at once whether the program
  // could be run.
  if (!process->waitForStarted(10000)) {
    // On failure the process is disconnected and forgotten, so isRunning stays false and a later
    // start is allowed. The wait is bounded to ten seconds.
    const QString reason = process->errorString();
    process->disconnect(this);
    process->deleteLater();
    m_process = nullptr;
    return Result::failure(
        QStringLiteral("Le programme %1 ne peut pas être lancé : %2").arg(program, reason));
  }
  return Result::success();
}

void FolderCopyProcess::readOutput() {
  if (!m_process) {
    return;
  }
  m_pending += m_process->readAllStandardOutput();
  emitLines(false);
}

void FolderCopyProcess::emitLines(bool flushRest) {
  // For example, m_pending "ab\r\ncd" emits "ab" and keeps "cd". With flushRest it also emits "cd"
  // and empties the buffer.
  qsizetype start = 0;
  for (;;) {
    const qsizetype end = m_pending.indexOf('\n', start);
    if (end < 0) {
      break;
    }
    QByteArray line = m_pending.mid(start, end - start);
    if (line.endsWith('\r')) {
      line.chop(1);
    }
    emit lineRead(QString::fromLocal8Bit(line));
    start = end + 1;
  }
  m_pending.remove(0, start);
  if (flushRest && !m_pending.isEmpty()) {
    emit lineRead(QString::fromLocal8Bit(m_pending));
    m_pending.clear();
  }
}
