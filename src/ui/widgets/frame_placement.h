#pragma once

#include <QObject>
#include <QRect>

#include <optional>

class QTimer;
class QWidget;

// Places a top-level window by its outer frame, the way its geometry is
// stored, and reports that frame for saving. The window manager adds its
// decorations only once the window is mapped, so a frame restored before
// then is kept as asked and the client area is fitted into it as soon as the
// decorations are known: a window started and closed any number of times
// comes back the same size. A maximised window is saved by its normal frame
// and comes back maximised.
class FramePlacement : public QObject {
  Q_OBJECT
public:
  explicit FramePlacement(QWidget* window);

  // Puts the window's outer frame at `frame`, moved onto a screen first when
  // it would be out of sight, and maximised when asked (at once when shown,
  // else when it is next shown).
  void place(const QRect& frame, bool maximised = false);

  // The outer frame of the window in its normal state.
  QRect normalFrame() const;
  bool isMaximised() const;

  // The work areas of the screens, the primary one first.
  static QList<QRect> screenWorkAreas();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void settle();
  QRect frameOf(const QRect& client) const;

  QWidget* m_window;
  // The frame asked for, until the window manager has framed the window.
  std::optional<QRect> m_requested;
  // Decorations as last seen in the normal state: left, top, right, bottom.
  QMargins m_decoration;
  QTimer* m_settleDeadline = nullptr;
};
