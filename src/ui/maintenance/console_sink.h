#pragma once

#include <QString>

class QPlainTextEdit;

// The console output strip a merge writes into while its copy runs: shown at
// the start, one line per output line, hidden at the end.
class ConsoleSink {
public:
  virtual ~ConsoleSink() = default;
  virtual void appendLine(const QString& line) = 0;
  virtual void showConsole() = 0;
  virtual void hideConsole() = 0;
};

// The strip as the viewer holds it: a read-only plain text (Memo1). Lines
// accumulate until the program ends.
class PlainTextConsole final : public ConsoleSink {
public:
  explicit PlainTextConsole(QPlainTextEdit* memo) : m_memo(memo) {}
  void appendLine(const QString& line) override;
  void showConsole() override;
  void hideConsole() override;

private:
  QPlainTextEdit* m_memo;
};
