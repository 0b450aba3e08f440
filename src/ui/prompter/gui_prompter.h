#pragma once

#include "ui/prompter/prompter.h"

#include <QPointer>

class QWidget;
class TrayIcon;

// The Prompter of the running program: message boxes, the input box and the
// tray's balloons. A carriage return in a text is shown as a line break.
class GuiPrompter final : public Prompter {
public:
  GuiPrompter() = default;

  void setTray(TrayIcon* tray) { m_tray = tray; }
  // The window the boxes are centred on; the active window when none.
  void setParentWindow(QWidget* parent) { m_parent = parent; }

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
  QPointer<TrayIcon> m_tray;
  QPointer<QWidget> m_parent;
};
