#pragma once

#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QString>
#include <QStringList>

// The scripts in scripts/ that drive the real program on an X server with
// xdotool, and the letters they are handed.

// A one-page PDF letter whose only line is `line`.
inline void WritePdfLetter(const QString& path, const QString& line) {
  QPdfWriter writer(path);
  QPainter painter(&writer);
  painter.drawText(QPointF(200, 400), line);
}

struct CheckRun {
  bool passed = false;
  // Everything the script and the program printed, for the failure message.
  QByteArray output;
};

// Runs scripts/`script` on the program just built, handing it `documents`.
inline CheckRun RunCheckScript(const QString& script, const QStringList& documents, int timeoutMs) {
  QProcess check;
  check.setProcessChannelMode(QProcess::MergedChannels);
  check.start("bash", QStringList{QStringLiteral(QUORVANE_SOURCE_DIR "/scripts/") + script,
                                  QStringLiteral(QUORVANE_BINARY_DIR "/quorvane")} +
                          documents);
  CheckRun run;
  const bool finished = check.waitForFinished(timeoutMs);
  run.output = check.readAll();
  if (!finished)
    run.output += "\n(" + script.toUtf8() + " did not finish in time)";
  run.passed = finished && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
  return run;
}
