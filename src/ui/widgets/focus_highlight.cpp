/*
 * Draws a frame in the palette's highlight colour around the focused control of one window, as a
 * child widget laid over that window. A DescendantFilter passes the events of the window and its
 * widgets to watch. A FocusIn picks a new target through framedControl. Moves, resizes, shows and
 * hides of the target or any of its ancestors make reposition fit the overlay around the target
 * again. paintEvent then strokes the frame inside the overlay's own edge.
 */
#include "ui/widgets/focus_highlight.h"

#include "ui/widgets/descendant_filter.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QPainter>

namespace {
// Serves as both the pen width and the margin the overlay reaches past the target on each side.
// For example, a 100x24 control at (10,20) gets an overlay at (8,18) of size 104x28.
constexpr int kWidth = 2;

// The control the user sees for a focused part: a box's edit line is the box.
QWidget* framedControl(QWidget* focus) {
  // In a combo box or spin box, the focus goes to the inner edit line. Framing that line alone
  // would leave out the rest of the box, so the parent is framed instead.
  QWidget* parent = focus ? focus->parentWidget() : nullptr;
  if (parent && (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)))
    return parent;
  return focus;
}
} // namespace

FocusHighlight::FocusHighlight(QWidget* window) : QWidget(window), m_window(window) {
  setObjectName(QStringLiteral("FocusHighlight"));
  // Clicks pass straight through the overlay to the controls under it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
  // The filter is made last, once the overlay is hidden and set up, because its constructor starts
  // watching the window and every child already present, this overlay included.
  m_filter = std::make_unique<DescendantFilter>(
      window, [this](QWidget* receiver, QEvent* event) { return watch(receiver, event); });
}

FocusHighlight::~FocusHighlight() = default;

bool FocusHighlight::watch(QWidget* receiver, QEvent* event) {
  // The overlay is a child of the window and so is watched too. Its own moves and shows, caused by
  // reposition, are passed over.
  if (receiver == this)
    return false;
  switch (event->type()) {
  case QEvent::FocusIn:
    follow(receiver);
    break;
  case QEvent::Move:
  case QEvent::Resize:
  case QEvent::Show:
  case QEvent::Hide:
    // An ancestor that moves or hides changes where the target sits, or whether it can be seen,
    // without any event reaching the target itself.
    if (m_target && (receiver == m_target || receiver->isAncestorOf(m_target)))
      reposition();
    break;
  default:
    break;
  }
  return false;
}

void FocusHighlight::follow(QWidget* focus) {
  m_target = framedControl(focus);
  reposition();
}

void FocusHighlight::reposition() {
  // The frame is hidden when the target was deleted (the QPointer is then null), when the window
  // itself has the focus, when the target is not visible, or when it belongs to another top-level
  // window such as a popup.
  if (!m_target || m_target == m_window || !m_target->isVisible() ||
      m_target->window() != m_window) {
    hide();
    return;
  }
  const QRect shown(m_target->mapTo(m_window, QPoint(0, 0)), m_target->size());
  setGeometry(shown.adjusted(-kWidth, -kWidth, kWidth, kWidth));
  show();
  raise();
  update();
}

void FocusHighlight::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor colour = palette().color(QPalette::Highlight);
  painter.setPen(QPen(colour, kWidth));
  painter.setBrush(Qt::NoBrush);
  // A pen of width 2 is centred on the path, so the rectangle is inset by 1 on each side to keep
  // the whole stroke inside the widget.
  painter.drawRect(
      QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
}
