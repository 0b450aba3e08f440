#pragma once

#include "core/common/result.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

// Runs a console program (the folder copy of a merge) as a child process
// while the window goes on: its console output, standard output and errors
// together, comes back one line at a time, and its end with the exit code.
// The program is given an argument list; no shell ever reads it.
class FolderCopyProcess : public QObject {
  Q_OBJECT
public:
  explicit FolderCopyProcess(QObject* parent = nullptr);
  ~FolderCopyProcess() override;

  // Starts the program. Returns once the system has started it (or refused
  // to: the result then carries the system's reason); it never waits for the
  // program to end. Refused while a program is still running.
  Result start(const QString& program, const QStringList& arguments);

  bool isRunning() const;

signals:
  // One line of output, without its line end.
  void lineRead(const QString& line);
  // The program has ended: normalExit is false when it crashed or was killed.
  void finished(bool normalExit, int exitCode);

private:
  void readOutput();
  void emitLines(bool flushRest);

  QProcess* m_process = nullptr;
  QByteArray m_pending;
};
