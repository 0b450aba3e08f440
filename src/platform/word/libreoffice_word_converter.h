#pragma once

#include "platform/word/word_converter.h"

#include <QObject>
#include <QProcess>

// Word documents turned into RTF by LibreOffice, kept resident: the first
// conversion starts a headless LibreOffice (with a private profile, never the
// user's own) through a small Python worker, and later conversions reuse it.
// A LibreOffice that died is started again on the next conversion; it ends
// with the program, or on its own when the program's pipe closes.
class LibreOfficeWordConverter final : public QObject, public WordConverter {
  Q_OBJECT
public:
  struct Programs {
    QString python;  // a Python 3 with LibreOffice's uno module
    QString soffice; // LibreOffice's launcher
    QString profile; // private profile folder, created once and reused
  };
  // The programs as found on this machine.
  static Programs findPrograms();

  explicit LibreOfficeWordConverter(Programs programs = findPrograms(), QObject* parent = nullptr);
  ~LibreOfficeWordConverter() override;

  bool available() const override;
  // Runs a local event loop while LibreOffice works, so the windows keep
  // painting; a second call while one runs is refused.
  Result convertToRtf(const QString& docPath, const QString& rtfPath) override;

  // How long to wait for LibreOffice's start, and for one conversion.
  void setTimeouts(int startMs, int convertMs);

private:
  Result ensureWorker();
  std::optional<QByteArray> readReply(int timeoutMs);
  void stopWorker();

  Programs m_programs;
  QProcess m_worker;
  QByteArray m_pending;
  bool m_busy = false;
  int m_startTimeoutMs = 90000;
  int m_convertTimeoutMs = 120000;
};
