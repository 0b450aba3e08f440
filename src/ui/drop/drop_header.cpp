/*
 * Paints the drop window's header and its artwork. The panel fills itself with a horizontal
 * gradient and stacks a small label above a picture widget that takes the remaining height. The
 * picture's folder, letter and arrow are QPainter paths given in fixed 128-unit coordinates. They
 * are painted back to front, so each shape covers the ones drawn before it.
 */
#include "ui/drop/drop_header.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

DropPicture::DropPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Image1"));
  // The picture paints only its shapes; around them the header's gradient shows through.
  setAttribute(Qt::WA_TranslucentBackground);
  setMinimumSize(16, 16);
}

void DropPicture::paintArtwork(QPainter& p, const QRectF& target) {
  // The artwork is a square sized to the target's shorter side. For a 200 x 100 target at the
  // origin, side is 100, the square's corner goes to (50, 0) and the scale is 100/128, about 0.78.
  const qreal side = qMin(target.width(), target.height());
  // Saving here and restoring at the end keeps this transform, pen, brush and antialiasing from
  // reaching the caller's painter.
  p.save();
  p.translate(target.center().x() - side / 2, target.center().y() - side / 2);
  p.scale(side / 128.0, side / 128.0);
  p.setRenderHint(QPainter::Antialiasing);

  // The folder, back flap and tab.
  QPainterPath back;
  back.moveTo(14, 60);
  back.lineTo(14, 48);
  back.lineTo(44, 48);
  back.lineTo(52, 56);
  back.lineTo(114, 56);
  back.lineTo(114, 112);
  back.lineTo(14, 112);
  back.closeSubpath();
  p.setPen(QPen(QColor(150, 100, 20), 2));
  p.setBrush(QColor(232, 176, 60));
  p.drawPath(back);

  // The letter going in, with a folded corner and a few lines of text.
  QPainterPath page;
  page.moveTo(36, 14);
  page.lineTo(80, 14);
  page.lineTo(94, 28);
  page.lineTo(94, 92);
  page.lineTo(36, 92);
  page.closeSubpath();
  p.setPen(QPen(QColor(90, 90, 90), 2));
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.setBrush(QColor(220, 220, 220));
  p.drawPolygon(QPolygonF({QPointF(80, 14), QPointF(80, 28), QPointF(94, 28)}));
  p.setPen(QPen(QColor(60, 90, 170), 3, Qt::SolidLine, Qt::RoundCap));
  // Four text lines at y 36, 44, 52 and 60; the last ends at x 70 instead of 86, like a short
  // closing line.
  for (int y = 36; y <= 60; y += 8)
    p.drawLine(QPointF(44, y), QPointF(y == 60 ? 70 : 86, y));

  // The folder's front, in front of the letter's lower half.
  QPainterPath front;
  // Drawn after the page, so it hides the letter's lower part and the letter seems to sit inside
  // the folder.
  front.moveTo(10, 72);
  front.lineTo(118, 72);
  front.lineTo(110, 112);
  front.lineTo(18, 112);
  front.closeSubpath();
  QLinearGradient shade(0, 72, 0, 112);
  shade.setColorAt(0, QColor(250, 205, 90));
  shade.setColorAt(1, QColor(225, 165, 45));
  p.setPen(QPen(QColor(150, 100, 20), 2));
  p.setBrush(shade);
  p.drawPath(front);

  // The arrow saying where to drop.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 80, 200));
  // The arrow points down, its tip at (64, 106) inside the folder's front.
  p.drawPolygon(QPolygonF({QPointF(58, 78), QPointF(70, 78), QPointF(70, 90), QPointF(78, 90),
                           QPointF(64, 106), QPointF(50, 90), QPointF(58, 90)}));
  p.restore();
}

void DropPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Leaves a 2-pixel margin on every side of the widget.
  paintArtwork(painter, QRectF(rect()).adjusted(2, 2, -2, -2));
}

HeaderPanel::HeaderPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("JvGradientHeaderPanel1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 2);
  layout->setSpacing(2);
  m_label = new QLabel(QStringLiteral("Déposez un document"), this);
  m_label->setObjectName(QStringLiteral("JvGradientHeaderPanel1Label"));
  QFont font = m_label->font();
  font.setPixelSize(11);
  m_label->setFont(font);
  // A transparent background lets the panel's gradient show behind the text.
  m_label->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
  m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(m_label);
  // Stretch 1 gives the picture all the height the label does not need.
  layout->addWidget(new DropPicture(this), 1);
}

void HeaderPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The gradient runs along x only, white at the left edge and yellow at the right. It is rebuilt
  // from the current width on each paint, so it follows resizes.
  QLinearGradient gradient(0, 0, width(), 0);
  gradient.setColorAt(0, Qt::white);
  gradient.setColorAt(1, QColor(255, 255, 0));
  painter.fillRect(rect(), gradient);
}
