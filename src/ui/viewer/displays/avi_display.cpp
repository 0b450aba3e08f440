#include "ui/viewer/displays/avi_display.h"

#include "ui/prompter/prompter.h"
#include "ui/viewer/displays/document_file.h"

#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

AviDisplay::AviDisplay(Prompter& prompter, QWidget* parent) : m_prompter(prompter) {
  m_video = new QVideoWidget(parent);
  m_video->setObjectName(QStringLiteral("JvAnimate1"));
  m_video->setStyleSheet(QStringLiteral("background: black; border: 1px solid gray;"));
  m_video->setAspectRatioMode(Qt::KeepAspectRatio);
  m_player = new QMediaPlayer(this);
  m_player->setVideoOutput(m_video);
  m_player->setLoops(QMediaPlayer::Infinite);
  connect(m_player, &QMediaPlayer::errorOccurred, this,
          [this](QMediaPlayer::Error error, const QString& text) {
            if (error == QMediaPlayer::NoError)
              return;
            const QString path = m_player->source().toLocalFile();
            m_player->stop();
            m_prompter.error(
                QStringLiteral("Impossible de lire la vidéo \"%1\". %2")
                    .arg(path, text.isEmpty() ? QStringLiteral("Format non reconnu.") : text));
          });
}

QWidget* AviDisplay::widget() const {
  return m_video;
}

Result AviDisplay::load(const QString& path) {
  m_player->stop();
  if (Result readable = CheckReadable(path); !readable)
    return readable;
  m_player->setSource(QUrl::fromLocalFile(path));
  m_player->play();
  return Result::success();
}

void AviDisplay::stop() {
  m_player->stop();
}
