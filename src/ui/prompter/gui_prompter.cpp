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

QWidget* ChooseBoxParent(QWidget* active, const QList<QWidget*>& working) {
  if (active)
    return active;
  for (QWidget* window : working)
    if (window && window->isVisible() && !window->isMinimized())
      return window;
  return nullptr;
}

QWidget* GuiPrompter::parent() const {
  return ChooseBoxParent(QApplication::activeWindow(), {m_working.data(), m_parent.data()});
}

void GuiPrompter::giveBack(QWidget* parent, QWidget* before) const {
  QWidget* back = before ? before : parent;
  if (back && back->isVisible()) {
    back->raise();
    back->activateWindow();
  }
}

void GuiPrompter::message(const QString& text) {
  QPointer<QWidget> before = QApplication::activeWindow();
  QPointer<QWidget> owner = parent();
  QMessageBox::information(owner, QApplication::applicationDisplayName(), lines(text));
  giveBack(owner, before);
}

void GuiPrompter::error(const QString& text) {
  QPointer<QWidget> before = QApplication::activeWindow();
  QPointer<QWidget> owner = parent();
  QMessageBox::critical(owner, QApplication::applicationDisplayName(), lines(text));
  giveBack(owner, before);
}

bool GuiPrompter::confirm(const QString& text) {
  QPointer<QWidget> before = QApplication::activeWindow();
  QPointer<QWidget> owner = parent();
  const bool ok = QMessageBox::question(owner, QApplication::applicationDisplayName(), lines(text),
                                        QMessageBox::Ok | QMessageBox::Cancel,
                                        QMessageBox::Ok) == QMessageBox::Ok;
  giveBack(owner, before);
  return ok;
}

std::optional<QString> GuiPrompter::input(const QString& caption, const QString& prompt,
                                          const QString& value) {
  bool ok = false;
  QPointer<QWidget> before = QApplication::activeWindow();
  QPointer<QWidget> owner = parent();
  const QString answer =
      QInputDialog::getText(owner, caption, lines(prompt), QLineEdit::Normal, value, &ok);
  giveBack(owner, before);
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
