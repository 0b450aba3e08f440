/*
 * Shows the application's message boxes, questions and input dialogs, each owned by a window
 * chosen at the time of the call. Every box method records the active window, picks an owner
 * through parent() and ChooseBoxParent, and runs the box modally. It then hands activation back
 * with giveBack. Text passed through lines() has its line breaks normalised before display, and
 * balloon uses the tray icon when one is set and otherwise falls back to message.
 */
#include "ui/prompter/gui_prompter.h"

#include <QFileDialog>

#include "ui/tray/tray_icon.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// CRLF is replaced before lone CR; the other order would turn "a\r\nb" into two line breaks
// instead of one.
QString lines(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
} // namespace

// The active window wins. Otherwise the first listed window that is visible and not minimised is
// chosen, and a null result leaves the box without an owner.
QWidget* ChooseBoxParent(QWidget* active, const QList<QWidget*>& working) {
  if (active)
    return active;
  for (QWidget* window : working)
    if (window && window->isVisible() && !window->isMinimized())
      return window;
  return nullptr;
}

QWidget* GuiPrompter::parent() const {
  // QPointer::data() is null once the window is destroyed, and ChooseBoxParent skips null entries;
  // m_working is tried before m_parent.
  return ChooseBoxParent(QApplication::activeWindow(), {m_working.data(), m_parent.data()});
}

void GuiPrompter::giveBack(QWidget* parent, QWidget* before) const {
  // Activation goes back to the window that was active before the box, or else to the owner, and
  // only to a window that is still visible.
  QWidget* back = before ? before : parent;
  if (back && back->isVisible()) {
    back->raise();
    back->activateWindow();
  }
}

void GuiPrompter::message(const QString& text) {
  // Both windows are held in QPointer so that a window destroyed while the modal box runs becomes
  // null, and giveBack then does nothing.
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
  // Ok is the default button, and only a click on Ok yields true; Cancel or closing the box yields
  // false.
  const bool ok = QMessageBox::question(owner, QApplication::applicationDisplayName(), lines(text),
                                        QMessageBox::Ok | QMessageBox::Cancel,
                                        QMessageBox::Ok) == QMessageBox::Ok;
  giveBack(owner, before);
  return ok;
}

int GuiPrompter::ask(const QString& text, const QStringList& answers, int safeAnswer) {
  QPointer<QWidget> before = QApplication::activeWindow();
  QPointer<QWidget> owner = parent();
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), lines(text),
                  QMessageBox::NoButton, owner);
  QList<QAbstractButton*> buttons;
  for (const QString& answer : answers)
    buttons << box.addButton(answer, QMessageBox::ActionRole);
  // An out-of-range safeAnswer sets neither a default nor an escape button.
  if (safeAnswer >= 0 && safeAnswer < buttons.size()) {
    box.setDefaultButton(static_cast<QPushButton*>(buttons[safeAnswer]));
    box.setEscapeButton(buttons[safeAnswer]);
  }
  box.exec();
  giveBack(owner, before);
  // Closing the box without one of the listed buttons gives index -1, which becomes safeAnswer;
  // with answers {"Oui","Non"} and safeAnswer 1, Escape presses "Non" and returns 1.
  const int chosen = int(buttons.indexOf(box.clickedButton()));
  return chosen >= 0 ? chosen : safeAnswer;
}

std::optional<QString> GuiPrompter::inputWithHeading(const QString& caption, const QString& heading,
                                                     const QString& prompt, const QString& value) {
  QPointer<QWidget> before = QApplication::activeWindow();
  QPointer<QWidget> owner = parent();
  QDialog dialog(owner);
  dialog.setWindowTitle(caption);
  // The layout and every widget are children of the stack dialog, so they are destroyed with it
  // and edit is still valid after exec returns.
  auto* layout = new QVBoxLayout(&dialog);
  auto* title = new QLabel(lines(heading), &dialog);
  title->setObjectName(QStringLiteral("Heading"));
  QFont big = title->font();
  big.setBold(true);
  // The heading is drawn bold at 1.8 times the dialog's default font size.
  big.setPointSizeF(big.pointSizeF() * 1.8);
  title->setFont(big);
  title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(title);
  auto* details = new QLabel(lines(prompt), &dialog);
  details->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(details);
  auto* edit = new QLineEdit(value, &dialog);
  edit->setMinimumWidth(420);
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  edit->setFocus();
  const bool accepted = dialog.exec() == QDialog::Accepted;
  giveBack(owner, before);
  if (!accepted)
    return std::nullopt;
  return edit->text();
}

std::optional<QString> GuiPrompter::input(const QString& caption, const QString& prompt,
                                          const QString& value) {
  // ok separates Cancel from an accepted empty answer; only Cancel gives nullopt.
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
  // An empty path is how QFileDialog reports a cancelled dialog, so it is turned into nullopt;
  // this method does not call giveBack.
  if (chosen.isEmpty())
    return std::nullopt;
  return chosen;
}
