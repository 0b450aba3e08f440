#pragma once

#include "ui/viewer/displays/document_display.h"

#include <QObject>

class Prompter;
class QMediaPlayer;
class QTimer;
class QVideoWidget;

// showVideo: the clip played from its first to its last frame, again and
// again, without sound (the clips are ultrasound loops). The player decodes
// in the background; a clip it cannot read is reported when it finds out.
class AviDisplay final : public QObject, public DocumentDisplay {
  Q_OBJECT
public:
  static constexpr int kStartTimeoutMs = 8000;

  AviDisplay(Prompter& prompter, QWidget* parent);
  ~AviDisplay() override;
  QWidget* widget() const override;
  Result load(const QString& path) override;
  void stop();

  QMediaPlayer* player() const { return m_player; }

private:
  Prompter& m_prompter;
  QMediaPlayer* m_player = nullptr;
  QVideoWidget* m_video = nullptr;
  QString m_reported;
  QTimer* m_watchdog = nullptr;
};
