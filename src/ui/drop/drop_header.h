#pragma once

#include <QWidget>

class QLabel;

// The drop window's picture: a letter sliding into a patient folder, drawn
// on a 128 x 128 canvas and scaled to the panel keeping its proportions.
class DropPicture : public QWidget {
  Q_OBJECT
public:
  explicit DropPicture(QWidget* parent = nullptr);
  static void paintArtwork(QPainter& painter, const QRectF& target);

protected:
  void paintEvent(QPaintEvent* event) override;
};

// The header that fills the drop window: a white-to-yellow gradient, the
// invitation label at the top left and the picture beneath it.
class HeaderPanel : public QWidget {
  Q_OBJECT
public:
  explicit HeaderPanel(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QLabel* m_label = nullptr;
};
