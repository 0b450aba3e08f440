#pragma once

#include <QDateTime>

// Where the program reads the time. Tests set a ManualClock so that time
// stamps in file names and in the patient index are known to the second.
class Clock {
public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class ManualClock final : public Clock {
public:
  explicit ManualClock(QDateTime at) : m_at(std::move(at)) {}
  QDateTime now() const override { return m_at; }
  void set(const QDateTime& at) { m_at = at; }
  void advanceSeconds(qint64 seconds) { m_at = m_at.addSecs(seconds); }

private:
  QDateTime m_at;
};
