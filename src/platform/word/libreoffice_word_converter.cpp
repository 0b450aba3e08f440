/*
 * Converts Word documents to RTF and renders metafile pictures to PNG through one resident Python
 * worker that drives LibreOffice. Each request is written as one compact JSON line on the worker's
 * input, and each answer comes back as one JSON line on its output, matched in order to the queue
 * of waiting requests. The worker first answers with a ready line; until then the state is
 * Starting. A 100 ms clock enforces the start and per-request timeouts. Any failure fails every
 * waiting request with the same Reply and kills the worker, and the next send starts a new one.
 */
#include "platform/word/libreoffice_word_converter.h"

#include "doc2rtf_worker_script.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Returned by convertToRtf when available() is false; render answers with an empty image instead.
const QString kNotInstalled =
    QStringLiteral("La conversion des documents Word n'est pas disponible : LibreOffice (paquets "
                   "libreoffice-writer-nogui et python3-uno) n'est pas installé.");

// An absolute candidate counts only when it is executable; a bare name is looked up on PATH. The
// first hit wins, and none gives an empty string, which makes available() false.
QString firstExecutable(const QStringList& candidates) {
  for (const QString& candidate : candidates) {
    if (QFileInfo(candidate).isAbsolute()) {
      if (QFileInfo(candidate).isExecutable())
        return candidate;
      continue;
    }
    const QString found = QStandardPaths::findExecutable(candidate);
    if (!found.isEmpty())
      return found;
  }
  return QString();
}

} // namespace

LibreOfficeWordConverter::Programs LibreOfficeWordConverter::findPrograms() {
  Programs programs;
  // Debian's own Python carries LibreOffice's uno module; a Python installed
  // elsewhere on PATH usually does not, so it comes second.
  programs.python =
      firstExecutable({QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")});
  programs.soffice = firstExecutable({QStringLiteral("soffice"), QStringLiteral("libreoffice")});
  // The profile folder is handed to the worker as its last argument, and startWorker creates it
  // before each start.
  programs.profile = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                     QStringLiteral("/quorvane/libreoffice-profile");
  return programs;
}

LibreOfficeWordConverter::LibreOfficeWordConverter(Programs programs, QObject* parent)
    : QObject(parent), m_programs(std::move(programs)) {
  // Output and errors stay separate so that error text never mixes into the JSON lines; the error
  // channel is read only to explain a failed start.
  m_worker.setProcessChannelMode(QProcess::SeparateChannels);
  m_worker.setReadChannel(QProcess::StandardOutput);
  connect(&m_worker, &QProcess::readyReadStandardOutput, this,
          &LibreOfficeWordConverter::readAnswers);
  connect(&m_worker, &QProcess::finished, this, &LibreOfficeWordConverter::workerEnded);
  m_clock.setInterval(100);
  connect(&m_clock, &QTimer::timeout, this, &LibreOfficeWordConverter::checkTime);
}

LibreOfficeWordConverter::~LibreOfficeWordConverter() {
  // Nobody is left to hear the answers.
  m_waiting.clear();
  m_clock.stop();
  // Disconnecting before stopWorker keeps the finished signal, emitted while it waits, from
  // reaching workerEnded during destruction.
  disconnect(&m_worker, nullptr, this, nullptr);
  stopWorker();
}

bool LibreOfficeWordConverter::available() const {
  return !m_programs.python.isEmpty() && !m_programs.soffice.isEmpty();
}

// The start timeout runs from process start to the ready line. The other two are per request and
// count from the moment the request reaches the front of the queue.
void LibreOfficeWordConverter::setTimeouts(int startMs, int convertMs, int pictureMs) {
  m_startTimeoutMs = startMs;
  m_convertTimeoutMs = convertMs;
  m_pictureTimeoutMs = pictureMs;
}

void LibreOfficeWordConverter::stopWorker() {
  // Setting Stopped first makes workerEnded return early, so requests are not failed for an end
  // that was asked for.
  m_state = WorkerState::Stopped;
  m_pending.clear();
  if (m_worker.state() == QProcess::NotRunning)
    return;
  // Closing its input tells the worker to end LibreOffice and itself.
  m_worker.closeWriteChannel();
  if (!m_worker.waitForFinished(15000)) {
    m_worker.kill();
    m_worker.waitForFinished(3000);
  }
}

void LibreOfficeWordConverter::startWorker() {
  QDir().mkpath(m_programs.profile);
  m_pending.clear();
  m_startError.clear();
  // The script goes inline through -c, with the LibreOffice program and profile as its arguments.
  // When the start fails, the state stays Stopped and m_startError holds the reason that send
  // reports.
  m_worker.start(m_programs.python, {QStringLiteral("-c"), QString::fromUtf8(kDoc2RtfWorkerScript),
                                     m_programs.soffice, m_programs.profile});
  if (!m_worker.waitForStarted(10000)) {
    m_startError = QStringLiteral("Impossible de lancer LibreOffice : ") + m_worker.errorString();
    return;
  }
  m_state = WorkerState::Starting;
  m_startedAt.start();
}

void LibreOfficeWordConverter::send(QJsonObject body, int timeoutMs,
                                    std::function<void(const Reply&)> done) {
  // The worker starts lazily on the first request after a stop. When it still cannot start, done
  // runs at once, before send returns.
  if (m_state == WorkerState::Stopped)
    startWorker();
  if (m_state == WorkerState::Stopped) {
    Reply reply;
    reply.failure = m_startError;
    done(reply);
    return;
  }
  // A request can be written while the worker is still Starting; it waits in the queue until an
  // answer line arrives after the ready line.
  m_worker.write(QJsonDocument(body).toJson(QJsonDocument::Compact) + '\n');
  m_waiting.push_back({std::move(body), timeoutMs, std::move(done)});
  // The front timer restarts only when the queue was empty, so a request's timeout counts from
  // when it reaches the front.
  if (m_waiting.size() == 1)
    m_frontSince.start();
  m_clock.start();
}

void LibreOfficeWordConverter::readAnswers() {
  // Output can arrive in pieces, so an unfinished line stays in m_pending until its newline comes.
  // A line that is not a JSON object gives an empty answer.
  m_pending += m_worker.readAllStandardOutput();
  for (qsizetype newline = m_pending.indexOf('\n'); newline >= 0;
       newline = m_pending.indexOf('\n')) {
    const QByteArray line = m_pending.left(newline);
    m_pending.remove(0, newline + 1);
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    if (m_state == WorkerState::Starting) {
      if (answer.value(QStringLiteral("ready")).toBool()) {
        m_state = WorkerState::Ready;
        // Restarting the front timer here keeps the start time from counting against the first
        // request.
        m_frontSince.start();
        continue;
      }
      QString why = answer.value(QStringLiteral("error")).toString();
      if (why.isEmpty())
        why = QString::fromLocal8Bit(m_worker.readAllStandardError()).trimmed();
      Reply reply;
      reply.failure = QStringLiteral("LibreOffice n'a pas pu démarrer") +
                      (why.isEmpty() ? QString() : QStringLiteral(" : ") + why);
      failAll(reply);
      return;
    }
    // An answer with no waiting request is dropped.
    if (m_waiting.empty())
      continue;
    Request request = std::move(m_waiting.front());
    m_waiting.pop_front();
    // The next request's timer restarts before done runs, because done may itself send.
    m_frontSince.start();
    Reply reply;
    reply.answer = answer;
    request.done(reply);
  }
}

void LibreOfficeWordConverter::workerEnded() {
  // Stopped means the end was requested, by stopWorker or failAll, so nobody is failed.
  if (m_state == WorkerState::Stopped)
    return;
  // Complete answers written before the exit still reach their own requests; only those left over
  // fail.
  m_pending += m_worker.readAllStandardOutput();
  if (m_pending.contains('\n'))
    readAnswers();
  Reply reply;
  reply.workerDied = true;
  reply.failure = m_state == WorkerState::Starting
                      ? QStringLiteral("LibreOffice n'a pas pu démarrer")
                      : QStringLiteral("LibreOffice s'est arrêté pendant la conversion.");
  if (m_state == WorkerState::Starting) {
    const QString why = QString::fromLocal8Bit(m_worker.readAllStandardError()).trimmed();
    if (!why.isEmpty())
      reply.failure += QStringLiteral(" : ") + why.split(QLatin1Char('\n')).last();
  }
  failAll(reply);
}

void LibreOfficeWordConverter::checkTime() {
  if (m_waiting.empty()) {
    m_clock.stop();
    return;
  }
  Reply reply;
  // Example: with a 60000 ms timeout, a front request waiting 60100 ms fails the whole queue with
  // timedOut set.
  if (m_state == WorkerState::Starting && m_startedAt.elapsed() > m_startTimeoutMs) {
    reply.failure = QStringLiteral("LibreOffice n'a pas pu démarrer : il ne répond pas.");
  } else if (m_state == WorkerState::Ready &&
             m_frontSince.elapsed() > m_waiting.front().timeoutMs) {
    reply.failure = QStringLiteral("LibreOffice n'a pas répondu à temps.");
  } else {
    return;
  }
  reply.timedOut = true;
  failAll(reply);
}

void LibreOfficeWordConverter::failAll(const Reply& reply) {
  std::deque<Request> waiting;
  // Swapping to a local queue first means a callback that sends a new request reaches a fresh
  // queue and is not failed with this reply.
  waiting.swap(m_waiting);
  m_clock.stop();
  // A worker that failed one request is not trusted with the next: it is
  // ended at once (a slow one is not waited for) and started afresh later.
  m_state = WorkerState::Stopped;
  m_pending.clear();
  if (m_worker.state() != QProcess::NotRunning) {
    m_worker.kill();
    m_worker.waitForFinished(3000);
  }
  for (Request& request : waiting)
    request.done(reply);
}

Result LibreOfficeWordConverter::convertToRtf(const QString& docPath, const QString& rtfPath) {
  // The nested event loop below can deliver a second call; Release clears the flag on every
  // return.
  if (m_busy)
    return Result::failure(QStringLiteral("Une conversion de document Word est déjà en cours."));
  m_busy = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{m_busy};

  // One retry: a resident LibreOffice that died since the last conversion is
  // only noticed when the request goes unanswered.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!available())
      return Result::failure(kNotInstalled);
    QJsonObject request{{QStringLiteral("source"), QFileInfo(docPath).absoluteFilePath()},
                        {QStringLiteral("target"), QFileInfo(rtfPath).absoluteFilePath()}};
    std::optional<Reply> reply;
    QEventLoop loop;
    send(request, m_convertTimeoutMs, [&reply, &loop](const Reply& r) {
      reply = r;
      loop.quit();
    });
    // The reply may already be set by send, and then the loop never runs. User input is held back
    // while the conversion runs.
    while (!reply)
      loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!reply->answer) {
      // A worker that died is retried once with a fresh worker; a second death returns its
      // failure.
      if (reply->workerDied && attempt == 0)
        continue;
      // Only a timeout in the Ready state has a message starting "LibreOffice n'a pas répondu"; a
      // start timeout keeps its own text.
      if (reply->timedOut &&
          reply->failure.startsWith(QStringLiteral("LibreOffice n'a pas répondu")))
        return Result::failure(QStringLiteral("LibreOffice n'a pas converti le document à temps."));
      return Result::failure(reply->failure);
    }
    const QJsonObject& answer = *reply->answer;
    // The worker reports success as "ok" true, and otherwise gives its reason in "error".
    if (answer.value(QStringLiteral("ok")).toBool())
      return Result::success();
    return Result::failure(QStringLiteral("Conversion du document Word impossible : ") +
                           answer.value(QStringLiteral("error")).toString());
  }
  return Result::failure(QStringLiteral("LibreOffice s'est arrêté pendant la conversion."));
}

namespace {

// What a metafile's first bytes say it is: an EMF carries " EMF" in its
// header; anything else is taken for a WMF (placeable or not).
QString MetafileSuffix(const QByteArray& bytes) {
  // An EMF file holds " EMF" at bytes 40 to 43 of its header. A 30-byte input is too short for
  // that and is taken for a WMF.
  return bytes.size() >= 44 && bytes.mid(40, 4) == " EMF" ? QStringLiteral(".emf")
                                                          : QStringLiteral(".wmf");
}

} // namespace

void LibreOfficeWordConverter::render(const QByteArray& metafile,
                                      std::function<void(const QImage&)> done) {
  // Every outcome, failures included, reaches done later through the event loop, never during
  // render itself.
  auto none = [this, done] { QTimer::singleShot(0, this, [done] { done(QImage()); }); };
  if (!available() || metafile.isEmpty())
    return none();
  // The pictures pass through files only this user can read: letters are
  // medical documents.
  if (!m_pictures || !m_pictures->isValid())
    m_pictures = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                 QStringLiteral("/quorvane-images-XXXXXX"));
  if (!m_pictures->isValid())
    return none();
  // The counter gives each picture its own names inside the shared temporary folder.
  const QString stem = m_pictures->filePath(QStringLiteral("image-%1").arg(++m_pictureCount));
  const QString source = stem + MetafileSuffix(metafile);
  const QString target = stem + QStringLiteral(".png");
  QFile file(source);
  // A partly written file is removed, and the caller gets an empty image.
  if (!file.open(QIODevice::WriteOnly) || file.write(metafile) != metafile.size()) {
    file.remove();
    return none();
  }
  file.close();
  QJsonObject request{{QStringLiteral("picture"), source},
                      {QStringLiteral("target"), target},
                      {QStringLiteral("maxSide"), kMaxPictureSide}};
  send(request, m_pictureTimeoutMs, [this, source, target, done](const Reply& reply) {
    QImage image;
    if (reply.answer && reply.answer->value(QStringLiteral("ok")).toBool()) {
      QImageReader reader(target, "PNG");
      // The limit is in megabytes for four bytes per pixel at the maximum side; a side of 4096
      // would give 64 + 1 = 65.
      reader.setAllocationLimit(kMaxPictureSide * kMaxPictureSide * 4 / (1024 * 1024) + 1);
      image = reader.read();
    }
    // Both files are removed whatever the answer was, so pictures do not build up in the folder.
    QFile::remove(source);
    QFile::remove(target);
    // Answered later, never inside the caller's own request.
    QTimer::singleShot(0, this, [done, image] { done(image); });
  });
}
