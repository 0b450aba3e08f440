#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class DescendantFilter;

// A clear frame around the control that has the keyboard focus in one
// window, whatever the style draws: someone who works with the keyboard sees
// at once where the next key goes. It follows the focus among the window's
// own controls and lets every click through.
class FocusHighlight : public QWidget {
  Q_OBJECT
public:
  explicit FocusHighlight(QWidget* window);
  ~FocusHighlight() override;

  // The control framed, or null.
  QWidget* target() const { return m_target; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool watch(QWidget* receiver, QEvent* event);
  void follow(QWidget* focus);
  void reposition();

  QWidget* m_window;
  QPointer<QWidget> m_target;
  std::unique_ptr<DescendantFilter> m_filter;
};
