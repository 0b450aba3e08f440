#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Lets a window see the events of its own controls before they do, without
// watching the whole application: the handler runs for every event of the
// window and of each widget below it, present and future (a widget added
// later under a watched one is watched too). Popups and other windows
// parented to a control are not the window's own and are left alone. The
// handler returns true to take the event.
//
// The object whose members the handler calls holds the filter in a
// std::unique_ptr member: members go before the base classes, and QWidget's
// destructor still sends the controls events while it takes them down.
class DescendantFilter : public QObject {
  Q_OBJECT
public:
  using Handler = std::function<bool(QWidget* receiver, QEvent* event)>;

  DescendantFilter(QWidget* window, Handler handler);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void watch(QWidget* widget);

  QWidget* m_window;
  Handler m_handler;
};
