#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <ctime>
#include <utime.h>

// Writes a fixture file, making its folders; a failure fails the test.
inline void WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
  file.write(content);
}

// A file's bytes, empty when it cannot be read.
inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets a file's times back, as if it had been left there `seconds` ago.
inline bool AgeFile(const QString& path, int seconds) {
  const time_t then = time(nullptr) - seconds;
  const utimbuf times{then, then};
  return utime(QFile::encodeName(path).constData(), &times) == 0;
}
