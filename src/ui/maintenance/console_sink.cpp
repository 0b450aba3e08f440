/*
 * Forwards each console call to the plain text widget, and does nothing at all when built with a
 * null widget.
 */
#include "ui/maintenance/console_sink.h"

#include <QPlainTextEdit>

void PlainTextConsole::appendLine(const QString& line) {
  if (m_memo) {
    m_memo->appendPlainText(line);
  }
}

void PlainTextConsole::showConsole() {
  if (m_memo) {
    m_memo->show();
  }
}

void PlainTextConsole::hideConsole() {
  if (m_memo) {
    m_memo->hide();
  }
}
