#include "platform/word/libreoffice_word_converter.h"

#include "doc2rtf_worker_script.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QString kNotInstalled =
    QStringLiteral("La conversion des documents Word n'est pas disponible : LibreOffice (paquets "
                   "libreoffice-writer-nogui et python3-uno) n'est pas installé.");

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
  programs.profile = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                     QStringLiteral("/quorvane/libreoffice-profile");
  return programs;
}

LibreOfficeWordConverter::LibreOfficeWordConverter(Programs programs, QObject* parent)
    : QObject(parent), m_programs(std::move(programs)) {
  m_worker.setProcessChannelMode(QProcess::SeparateChannels);
  m_worker.setReadChannel(QProcess::StandardOutput);
}

LibreOfficeWordConverter::~LibreOfficeWordConverter() {
  stopWorker();
}

bool LibreOfficeWordConverter::available() const {
  return !m_programs.python.isEmpty() && !m_programs.soffice.isEmpty();
}

void LibreOfficeWordConverter::setTimeouts(int startMs, int convertMs) {
  m_startTimeoutMs = startMs;
  m_convertTimeoutMs = convertMs;
}

void LibreOfficeWordConverter::stopWorker() {
  if (m_worker.state() == QProcess::NotRunning)
    return;
  // Closing its input tells the worker to end LibreOffice and itself.
  m_worker.closeWriteChannel();
  if (!m_worker.waitForFinished(15000)) {
    m_worker.kill();
    m_worker.waitForFinished(3000);
  }
  m_pending.clear();
}

std::optional<QByteArray> LibreOfficeWordConverter::readReply(int timeoutMs) {
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  auto onOutput = connect(&m_worker, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
  auto onEnd = connect(&m_worker, &QProcess::finished, &loop, &QEventLoop::quit);
  timer.start(timeoutMs);
  for (;;) {
    m_pending += m_worker.readAllStandardOutput();
    const qsizetype newline = m_pending.indexOf('\n');
    if (newline >= 0) {
      QByteArray line = m_pending.left(newline);
      m_pending.remove(0, newline + 1);
      disconnect(onOutput);
      disconnect(onEnd);
      return line;
    }
    if (m_worker.state() == QProcess::NotRunning || !timer.isActive())
      break;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  disconnect(onOutput);
  disconnect(onEnd);
  return std::nullopt;
}

Result LibreOfficeWordConverter::ensureWorker() {
  if (m_worker.state() == QProcess::Running)
    return Result::success();
  if (!available())
    return Result::failure(kNotInstalled);
  QDir().mkpath(m_programs.profile);
  m_pending.clear();
  m_worker.start(m_programs.python, {QStringLiteral("-c"), QString::fromUtf8(kDoc2RtfWorkerScript),
                                     m_programs.soffice, m_programs.profile});
  if (!m_worker.waitForStarted(10000))
    return Result::failure(QStringLiteral("Impossible de lancer la conversion Word : ") +
                           m_worker.errorString());
  const auto reply = readReply(m_startTimeoutMs);
  const QJsonObject ready = reply ? QJsonDocument::fromJson(*reply).object() : QJsonObject();
  if (!ready.value(QStringLiteral("ready")).toBool()) {
    QString why = ready.value(QStringLiteral("error")).toString();
    if (why.isEmpty())
      why = QString::fromLocal8Bit(m_worker.readAllStandardError()).trimmed();
    stopWorker();
    return Result::failure(QStringLiteral("LibreOffice n'a pas pu démarrer") +
                           (why.isEmpty() ? QString() : QStringLiteral(" : ") + why));
  }
  return Result::success();
}

Result LibreOfficeWordConverter::convertToRtf(const QString& docPath, const QString& rtfPath) {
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
    if (Result started = ensureWorker(); !started)
      return started;
    QJsonObject request{{QStringLiteral("source"), QFileInfo(docPath).absoluteFilePath()},
                        {QStringLiteral("target"), QFileInfo(rtfPath).absoluteFilePath()}};
    m_worker.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const auto reply = readReply(m_convertTimeoutMs);
    if (!reply) {
      const bool died = m_worker.state() == QProcess::NotRunning;
      stopWorker();
      if (died && attempt == 0)
        continue;
      return Result::failure(
          died ? QStringLiteral("LibreOffice s'est arrêté pendant la conversion.")
               : QStringLiteral("LibreOffice n'a pas converti le document à temps."));
    }
    const QJsonObject answer = QJsonDocument::fromJson(*reply).object();
    if (answer.value(QStringLiteral("ok")).toBool())
      return Result::success();
    return Result::failure(QStringLiteral("Conversion du document Word impossible : ") +
                           answer.value(QStringLiteral("error")).toString());
  }
  return Result::failure(QStringLiteral("LibreOffice s'est arrêté pendant la conversion."));
}
