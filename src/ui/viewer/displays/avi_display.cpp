/*
 * Plays a video file endlessly in a QVideoWidget through QMediaPlayer and reports unreadable clips
 * through the prompter. Three paths lead to the one report lambda: the player's error signal, the
 * InvalidMedia status, and a watchdog timer that load starts. The lambda remembers the last path
 * it reported, which load clears. The watchdog is stopped by stop and by any status other than
 * loading.
 */
#include "ui/viewer/displays/avi_display.h"

#include "ui/prompter/prompter.h"
#include "ui/viewer/displays/document_file.h"

#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

AviDisplay::AviDisplay(Prompter& prompter, QWidget* parent) : m_prompter(prompter) {
  // The video widget is parented to the given widget, not to this object.
  m_video = new QVideoWidget(parent);
  m_video->setObjectName(QStringLiteral("JvAnimate1"));
  m_video->setStyleSheet(QStringLiteral("background: black; border: 1px solid gray;"));
  m_video->setAspectRatioMode(Qt::KeepAspectRatio);
  m_player = new QMediaPlayer(this);
  m_player->setVideoOutput(m_video);
  m_player->setLoops(QMediaPlayer::Infinite);
  // The player tells of a clip it cannot read either way, sometimes both:
  // one box per clip.
  auto report = [this](const QString& text) {
    const QString path = m_player->source().toLocalFile();
    // An empty path means no source is set, so there is nothing to report.
    if (path.isEmpty() || path == m_reported)
      return;
    m_reported = path;
    // Stopping keeps a failed clip from being retried by the endless loop.
    m_player->stop();
    m_prompter.error(QStringLiteral("Impossible de lire la vidéo \"%1\". %2")
                         .arg(path, text.isEmpty() ? QStringLiteral("Format non reconnu.") : text));
  };
  connect(m_player, &QMediaPlayer::errorOccurred, this,
          [report](QMediaPlayer::Error error, const QString& text) {
            if (error != QMediaPlayer::NoError)
              report(text);
          });
  connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
          [this, report](QMediaPlayer::MediaStatus status) {
            // Any status other than loading means loading has ended, so the watchdog no longer
            // applies.
            if (status != QMediaPlayer::LoadingMedia)
              m_watchdog->stop();
            if (status == QMediaPlayer::InvalidMedia)
              report(QString());
          });
  // The GStreamer back end can sit in "loading" for ever on some damaged
  // files; a clip that has not started after a while is reported too.
  m_watchdog = new QTimer(this);
  m_watchdog->setSingleShot(true);
  m_watchdog->setInterval(kStartTimeoutMs);
  connect(m_watchdog, &QTimer::timeout, this, [this, report] {
    // The status is checked again because it may have changed just as the timer fired.
    if (m_player->mediaStatus() == QMediaPlayer::LoadingMedia)
      report(QStringLiteral("La lecture ne démarre pas : format non reconnu."));
  });
}

AviDisplay::~AviDisplay() {
  m_player->stop();
  // Clearing the source after stopping lets the player release the file.
  m_player->setSource(QUrl());
}

QWidget* AviDisplay::widget() const {
  return m_video;
}

Result AviDisplay::load(const QString& path) {
  // The previous clip stops before the check, so a refused file does not leave the old clip
  // playing.
  m_player->stop();
  if (Result readable = CheckReadable(path); !readable)
    return readable;
  // Clearing this lets a reload of the same path report its error again.
  m_reported.clear();
  m_player->setSource(QUrl::fromLocalFile(path));
  m_player->play();
  m_watchdog->start();
  return Result::success();
}

void AviDisplay::stop() {
  m_watchdog->stop();
  m_player->stop();
}
