#include "ui/widgets/frame_placement.h"

#include "core/settings/window_geometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {
// How long after showing a window the decorations may still be coming.
constexpr int kSettleMs = 1500;

// The decorations around the client area; none while the frame is not known
// (before the window manager has framed the window, the frame the platform
// reports can be a placeholder that does not even hold the client area).
QMargins decorationOf(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect client = window->geometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
  if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
    return QMargins();
  return margins;
}
} // namespace

FramePlacement::FramePlacement(QWidget* window) : QObject(window), m_window(window) {
  m_settleDeadline = new QTimer(this);
  m_settleDeadline->setSingleShot(true);
  m_settleDeadline->setInterval(kSettleMs);
  connect(m_settleDeadline, &QTimer::timeout, this, [this] {
    settle();
    // Without a window manager there are no decorations: the frame asked for
    // is the window's own. A window shown maximised keeps it until it is
    // first brought back to its normal size.
    if (!m_window->isMaximized())
      m_requested.reset();
  });
  m_window->installEventFilter(this);
}

QList<QRect> FramePlacement::screenWorkAreas() {
  QList<QRect> areas;
  if (QScreen* primary = QGuiApplication::primaryScreen())
    areas << primary->availableGeometry();
  for (QScreen* screen : QGuiApplication::screens())
    if (screen != QGuiApplication::primaryScreen())
      areas << screen->availableGeometry();
  return areas;
}

void FramePlacement::place(const QRect& wanted, bool maximised) {
  const QRect frame = BringOntoScreen(wanted, screenWorkAreas());
  if (m_window->isMaximized())
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
  m_requested = frame;
  // A top-level window's position is that of its frame; its size is that of
  // its client area, so the decorations known now are taken off.
  const QMargins decoration = decorationOf(m_window);
  if (!decoration.isNull())
    m_decoration = decoration;
  m_window->move(frame.topLeft());
  m_window->resize(frame.size().shrunkBy(m_window->isVisible() ? decoration : QMargins()));
  if (maximised)
    m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
  if (m_window->isVisible()) {
    settle();
    m_settleDeadline->start();
  }
}

QRect FramePlacement::frameOf(const QRect& client) const {
  return client.marginsAdded(m_decoration);
}

QRect FramePlacement::normalFrame() const {
  if (m_requested)
    return *m_requested;
  if (m_window->isMaximized() || m_window->isFullScreen())
    return frameOf(m_window->normalGeometry());
  return m_window->frameGeometry();
}

bool FramePlacement::isMaximised() const {
  return m_window->isMaximized();
}

void FramePlacement::settle() {
  if (!m_requested || !m_window->isVisible())
    return;
  if (m_window->isMaximized()) {
    // The normal frame stays the one asked for; the window manager keeps it.
    return;
  }
  const QMargins decoration = decorationOf(m_window);
  if (decoration.isNull())
    return; // not framed yet
  m_decoration = decoration;
  const QSize client = m_requested->size().shrunkBy(decoration);
  if (m_window->size() != client)
    m_window->resize(client);
  m_requested.reset();
  m_settleDeadline->stop();
}

bool FramePlacement::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window)
    return false;
  switch (event->type()) {
  case QEvent::Show:
    if (m_requested) {
      m_settleDeadline->start();
      QTimer::singleShot(0, this, &FramePlacement::settle);
    }
    break;
  case QEvent::Move:
  case QEvent::Resize:
  case QEvent::Paint:
  case QEvent::WindowStateChange:
    if (m_requested)
      settle();
    else if (!m_window->isMaximized() && !m_window->isFullScreen() && m_window->isVisible()) {
      const QMargins decoration = decorationOf(m_window);
      if (!decoration.isNull())
        m_decoration = decoration;
    }
    break;
  default:
    break;
  }
  return false;
}
