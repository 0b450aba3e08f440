#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

struct AppContext;

// Completes the index entries a filing had to keep (PendingIndexEntries):
// once at the start, then on a timer while the program runs. Says in a tray
// balloon what got written; the writing itself is core's.
class PendingIndexRetry : public QObject {
  Q_OBJECT
public:
  static constexpr int IntervalMs = 15000;

  explicit PendingIndexRetry(AppContext& context, QObject* parent = nullptr);

  // Starts the timer and makes a first attempt now; what still waits after
  // it is said in a balloon.
  void start();

public slots:
  // One attempt: writes what it can, keeps the rest for the next tick.
  // Returns how many entries still wait.
  int retryNow();

private:
  AppContext& m_context;
  QTimer m_timer;
  QString m_lastError; // said once, not at every tick
};
