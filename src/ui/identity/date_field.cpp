/*
 * A masked line edit for the birth date that rewrites each typed character before the mask sees
 * it. Separators are re-sent as a slash key, letters are swallowed, and anything else passes
 * unchanged. Leaving the field, unless for a popup, emits left().
 */
#include "ui/identity/date_field.h"

#include <QKeyEvent>

DateField::DateField(QWidget* parent) : QLineEdit(parent) {
  setInputMask(QStringLiteral("99/99/9999; "));
}

QString DateField::fieldText() const {
  return displayText();
}

void DateField::setFieldText(const QString& text) {
  setText(text);
}

QString DateField::mapTypedText(const QString& typed) {
  // Each listed character becomes '/', so typing '12.03.1980' enters '12/03/1980'.
  static const QString separators = QStringLiteral(" !&+,-.:;_\\");
  QString out;
  for (const QChar c : typed) {
    if (separators.contains(c))
      out += QLatin1Char('/');
    else if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
             (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
      continue;
    else
      out += c;
  }
  return out;
}

void DateField::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (printable) {
    const QString mapped = mapTypedText(typed);
    if (mapped == typed)
      return QLineEdit::keyPressEvent(event);
    if (mapped.isEmpty()) {
      event->accept();
      return;
    }
    // The replacement event carries the mapped text, and its acceptance is copied back to the
    // original event.
    QKeyEvent replaced(event->type(),
                       mapped == QStringLiteral("/") ? Qt::Key_Slash : Qt::Key_unknown,
                       event->modifiers(), mapped, event->isAutoRepeat(), ushort(event->count()));
    QLineEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void DateField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A context menu or other popup taking the focus is not a leaving.
  if (event->reason() != Qt::PopupFocusReason)
    emit left();
}
