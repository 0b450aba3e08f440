#pragma once

#include "platform/word/metafile_renderer.h"
#include "platform/word/word_converter.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;

// Word documents turned into RTF, and Windows metafile pictures (WMF, EMF)
// drawn as bitmaps, by one LibreOffice kept resident: the first request
// starts a headless LibreOffice (with a private profile, never the user's
// own) through a small Python worker, and later requests reuse it. A
// LibreOffice that died is started again on the next request; it ends with
// the program, or on its own when the program's pipe closes.
//
// Requests are answered in the order they were sent. A conversion waits for
// its answer (the windows keep painting); a picture is answered later, on the
// program's thread, so a letter shows at once and its logos follow.
class LibreOfficeWordConverter final : public QObject,
                                       public WordConverter,
                                       public MetafileRenderer {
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

  // Draws the metafile in the background; done gets a null image when
  // LibreOffice is missing or cannot draw it. Pictures announcing more than
  // kMaxPictureSide points on a side are refused.
  void render(const QByteArray& metafile, std::function<void(const QImage&)> done) override;
  static constexpr int kMaxPictureSide = 4000;

  // How long to wait for LibreOffice's start, for one conversion and for one
  // picture.
  void setTimeouts(int startMs, int convertMs, int pictureMs = 20000);

private:
  // The worker's answer, or why none came (it died, or was too slow).
  struct Reply {
    std::optional<QJsonObject> answer;
    bool workerDied = false;
    bool timedOut = false;
    QString failure;
  };
  struct Request {
    QJsonObject body;
    int timeoutMs = 0;
    std::function<void(const Reply&)> done;
  };
  enum class WorkerState { Stopped, Starting, Ready };

  void send(QJsonObject body, int timeoutMs, std::function<void(const Reply&)> done);
  void startWorker();
  void readAnswers();
  void workerEnded();
  void checkTime();
  // Ends the worker and answers every request still waiting with failure.
  void failAll(const Reply& reply);
  void stopWorker();

  Programs m_programs;
  QProcess m_worker;
  WorkerState m_state = WorkerState::Stopped;
  QByteArray m_pending;
  std::deque<Request> m_waiting; // sent, oldest first
  QElapsedTimer m_startedAt;     // the worker's start
  QElapsedTimer m_frontSince;    // the oldest request's turn
  QTimer m_clock;
  QString m_startError;
  bool m_busy = false;
  int m_startTimeoutMs = 90000;
  int m_convertTimeoutMs = 120000;
  int m_pictureTimeoutMs = 20000;
  std::unique_ptr<QTemporaryDir> m_pictures;
  int m_pictureCount = 0;
};
