#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Every message box, confirmation, input box and balloon the program shows
// goes through here, so that tests can script the answers and read what was
// said. Texts are shown as given; a carriage return is a line break.
class Prompter {
public:
  virtual ~Prompter() = default;

  // A plain message box with an OK button.
  virtual void message(const QString& text) = 0;
  // The standard error box for an error that ended an action.
  virtual void error(const QString& text) = 0;
  // A question with OK and Cancel; true for OK.
  virtual bool confirm(const QString& text) = 0;
  // A question whose answers are named buttons; the index of the answer
  // chosen. `safeAnswer` is the default (Enter) and what closing the box
  // (Escape, the close button) gives.
  virtual int ask(const QString& text, const QStringList& answers, int safeAnswer) = 0;
  // The standard input box; nothing when cancelled.
  virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                       const QString& value) = 0;
  // The input box with a heading in large type above the prompt, for what
  // must not be missed (the patient a document is filed for).
  virtual std::optional<QString> inputWithHeading(const QString& caption, const QString& heading,
                                                  const QString& prompt, const QString& value) {
    return input(caption, heading + QLatin1Char('\r') + prompt, value);
  }
  // A tray balloon with the information icon.
  virtual void balloon(const QString& title, const QString& text, int seconds = 10) = 0;
  // The save dialog, opened on the suggested path; the chosen path, or
  // nothing when cancelled. The dialog itself asks before replacing a file.
  virtual std::optional<QString> chooseSaveFile(const QString& caption,
                                                const QString& suggestedPath) {
    Q_UNUSED(caption);
    Q_UNUSED(suggestedPath);
    return std::nullopt;
  }
};
