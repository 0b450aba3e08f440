#include "ui/prompter/gui_prompter.h"

#include <QFileDialog>

#include "ui/tray/tray_icon.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QString lines(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
} // namespace

QWidget* GuiPrompter::parent() const {
  if (QWidget* active = QApplication::activeWindow())
    return active;
  return m_parent && m_parent->isVisible() ? m_parent.data() : nullptr;
}

void GuiPrompter::message(const QString& text) {
  QMessageBox::information(parent(), QApplication::applicationDisplayName(), lines(text));
}

void GuiPrompter::error(const QString& text) {
  QMessageBox::critical(parent(), QApplication::applicationDisplayName(), lines(text));
}

bool GuiPrompter::confirm(const QString& text) {
  return QMessageBox::question(parent(), QApplication::applicationDisplayName(), lines(text),
                               QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Ok) == QMessageBox::Ok;
}

std::optional<QString> GuiPrompter::input(const QString& caption, const QString& prompt,
                                          const QString& value) {
  bool ok = false;
  const QString answer =
      QInputDialog::getText(parent(), caption, lines(prompt), QLineEdit::Normal, value, &ok);
  if (!ok)
    return std::nullopt;
  return answer;
}

void GuiPrompter::balloon(const QString& title, const QString& text, int seconds) {
  if (m_tray) {
    m_tray->showBalloon(title, text, seconds);
    return;
  }
  // Before the tray exists (early in the start) a balloon still reaches the
  // user, as a plain box.
  message(title + QLatin1Char('\r') + text);
}

std::optional<QString> GuiPrompter::chooseSaveFile(const QString& caption,
                                                   const QString& suggestedPath) {
  const QString chosen = QFileDialog::getSaveFileName(parent(), caption, suggestedPath);
  if (chosen.isEmpty())
    return std::nullopt;
  return chosen;
}
