#include "platform/instance/single_instance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace {

// A hand-over is a handful of paths; anything larger is not ours.
constexpr qint64 kMaxMessage = 1 << 20;
constexpr char kAcknowledge = 'K';

QString DefaultFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
    return runtime;
  }
  return QDir::tempPath();
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent),
      m_socketPath(DefaultFolder() + QLatin1Char('/') +
                   (name.isEmpty() ? QStringLiteral("quorvane-%1").arg(::getuid()) : name) +
                   QLatin1String(".socket")),
      m_lock(m_socketPath + QLatin1String(".lock")) {
  // Only a dead owner makes the lock stale, never its age: a program running
  // for weeks still holds it.
  m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
  if (m_server) {
    m_server->close();
  }
}

bool SingleInstance::claim(const QStringList& paths) {
  m_error.clear();
  // Two starts at the same moment: one wins the lock, the other retries the
  // socket until the winner listens.
  const QDeadlineTimer deadline(5000);
  while (!deadline.hasExpired()) {
    if (m_lock.tryLock(0)) {
      // A socket left by a crashed instance would refuse the listen.
      QLocalServer::removeServer(m_socketPath);
      m_server = std::make_unique<QLocalServer>();
      m_server->setSocketOptions(QLocalServer::UserAccessOption);
      if (!m_server->listen(m_socketPath)) {
        m_error = QStringLiteral("Quorvane ne peut pas ouvrir son canal de communication (%1).")
                      .arg(m_server->errorString());
        // Running alone is better than not running at all.
        return true;
      }
      connect(m_server.get(), &QLocalServer::newConnection, this,
              &SingleInstance::acceptConnection);
      return true;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
      m_error = QStringLiteral("Quorvane ne peut pas créer son verrou « %1 ».")
                    .arg(m_socketPath + QLatin1String(".lock"));
      return true;
    }
    if (handOver(paths)) {
      return false;
    }
    QThread::msleep(100);
  }
  m_error = QStringLiteral("Quorvane est déjà lancé mais ne répond pas.");
  return false;
}

bool SingleInstance::handOver(const QStringList& paths) {
  QStringList absolute;
  for (const QString& path : paths) {
    absolute << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  }
  QLocalSocket socket;
  socket.connectToServer(m_socketPath);
  if (!socket.waitForConnected(1000)) {
    return false;
  }
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << absolute;
  QByteArray framed;
  QDataStream frame(&framed, QIODevice::WriteOnly);
  frame << static_cast<quint32>(message.size());
  framed += message;
  socket.write(framed);
  if (!socket.waitForBytesWritten(2000)) {
    return false;
  }
  // The answer tells that the paths were taken before this start ends.
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(3000)) {
      return false;
    }
  }
  char answer = 0;
  return socket.getChar(&answer) && answer == kAcknowledge;
}

void SingleInstance::acceptConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() < 4) {
        return;
      }
      quint32 size = 0;
      QDataStream header(socket->peek(4));
      header >> size;
      if (size > kMaxMessage) {
        socket->abort();
        return;
      }
      if (socket->bytesAvailable() < 4 + static_cast<qint64>(size)) {
        return;
      }
      socket->read(4);
      const QByteArray message = socket->read(size);
      QStringList paths;
      QDataStream in(message);
      in >> paths;
      if (in.status() != QDataStream::Ok) {
        socket->abort();
        return;
      }
      socket->putChar(kAcknowledge);
      socket->flush();
      emit activationRequested(paths);
    });
  }
}
