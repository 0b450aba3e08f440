#include "ui/widgets/descendant_filter.h"

#include <QChildEvent>
#include <QWidget>

DescendantFilter::DescendantFilter(QWidget* window, Handler handler)
    : m_window(window), m_handler(std::move(handler)) {
  watch(window);
}

void DescendantFilter::watch(QWidget* widget) {
  // Installing again moves this filter to the front, ahead of the filters
  // the controls install on themselves.
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>())
    child->installEventFilter(this);
}

bool DescendantFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
    // A widget being made is seen when it is added, before its own children
    // exist; once polished, its controls' own filters are in place.
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child && child->isWidgetType())
      watch(static_cast<QWidget*>(child));
    return false;
  }
  if (!watched->isWidgetType())
    return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != m_window)
    return false;
  return m_handler(widget, event);
}
