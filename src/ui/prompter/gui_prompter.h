#pragma once

#include "ui/prompter/prompter.h"

#include <QList>
#include <QPointer>

class QWidget;
class TrayIcon;

// The window a box is centred on and handed back to when it closes: the
// active window, else the first of `working` that is shown (the viewer before
// the drop window), so that Escape after an error still reaches the window the
// secretary works in.
QWidget* ChooseBoxParent(QWidget* active, const QList<QWidget*>& working);

// The Prompter of the running program: message boxes, the input box and the
// tray's balloons. A carriage return in a text is shown as a line break.
class GuiPrompter final : public Prompter {
public:
  GuiPrompter() = default;

  void setTray(TrayIcon* tray) { m_tray = tray; }
  // The windows the boxes are centred on when none of the program's windows
  // is active, in order of preference.
  void setParentWindow(QWidget* parent) { m_parent = parent; }
  void setWorkingWindow(QWidget* working) { m_working = working; }

  void message(const QString& text) override;
  void error(const QString& text) override;
  bool confirm(const QString& text) override;
  int ask(const QString& text, const QStringList& answers, int safeAnswer) override;
  std::optional<QString> input(const QString& caption, const QString& prompt,
                               const QString& value) override;
  std::optional<QString> inputWithHeading(const QString& caption, const QString& heading,
                                          const QString& prompt, const QString& value) override;
  void balloon(const QString& title, const QString& text, int seconds = 10) override;
  std::optional<QString> chooseSaveFile(const QString& caption,
                                        const QString& suggestedPath) override;

private:
  QWidget* parent() const;
  // After a box: the window that was active before it gets the keyboard back.
  void giveBack(QWidget* parent, QWidget* before) const;
  QPointer<TrayIcon> m_tray;
  QPointer<QWidget> m_parent;
  QPointer<QWidget> m_working;
};
