#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

// One running Quorvane per user. The first start holds a lock file and
// listens on a local socket; a later start hands its file paths to it and
// ends. A lock or socket left behind by a crash does not stop the next start.
class SingleInstance final : public QObject {
  Q_OBJECT
public:
  // name: the lock and socket name; empty means this user's usual one.
  // Both live in $XDG_RUNTIME_DIR (private to the user) when there is one,
  // else in the temporary folder, the socket reachable by this user only.
  explicit SingleInstance(QString name = QString(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // True: this is the first instance, now listening. False: the running one
  // has been handed the paths (made absolute here) and this one should end;
  // error() then says whether the hand-over failed.
  bool claim(const QStringList& paths = QStringList());

  // Empty after a good claim; a French text when the running instance did
  // not answer.
  const QString& error() const { return m_error; }
  QString socketPath() const { return m_socketPath; }

signals:
  // A later start asked to be this one: raise the window and take the paths
  // in as if dropped (an empty list: just raise it).
  void activationRequested(const QStringList& paths);

private:
  void acceptConnection();
  bool handOver(const QStringList& paths);

  QString m_socketPath;
  QLockFile m_lock;
  std::unique_ptr<QLocalServer> m_server;
  QString m_error;
};
