#pragma once

#include "ui/prompter/prompter.h"

#include <QQueue>
#include <QStringList>

// A Prompter for tests: records everything shown and answers from queues
// filled by the test. A question nobody scripted is answered "Cancel" (or,
// with named answers, the safe one) and recorded in unexpected, so a
// forgotten answer shows up as a failure rather than a blocked test.
class ScriptedPrompter final : public Prompter {
public:
  struct Balloon {
    QString title;
    QString text;
    int seconds;
  };

  void message(const QString& text) override { messages << text; }
  void error(const QString& text) override { errors << text; }
  bool confirm(const QString& text) override {
    confirmations << text;
    if (confirmAnswers.isEmpty()) {
      unexpected << text;
      return false;
    }
    return confirmAnswers.dequeue();
  }
  int ask(const QString& text, const QStringList& answers, int safeAnswer) override {
    questions << text;
    questionAnswers << answers;
    if (askAnswers.isEmpty()) {
      unexpected << text;
      return safeAnswer;
    }
    const QString wanted = askAnswers.dequeue();
    // An answer scripted by its label, or "default" for the safe one.
    if (wanted == QLatin1String("default"))
      return safeAnswer;
    const int at = int(answers.indexOf(wanted));
    if (at < 0)
      unexpected << wanted;
    return at < 0 ? safeAnswer : at;
  }
  std::optional<QString> input(const QString& caption, const QString& prompt,
                               const QString& value) override {
    inputs << (caption + QLatin1Char('|') + prompt + QLatin1Char('|') + value);
    if (inputAnswers.isEmpty()) {
      unexpected << prompt;
      return std::nullopt;
    }
    return inputAnswers.dequeue();
  }
  void balloon(const QString& title, const QString& text, int seconds) override {
    balloons.append({title, text, seconds});
  }

  std::optional<QString> chooseSaveFile(const QString& caption,
                                        const QString& suggestedPath) override {
    saveDialogs << (caption + QLatin1Char('|') + suggestedPath);
    if (saveAnswers.isEmpty()) {
      unexpected << caption;
      return std::nullopt;
    }
    return saveAnswers.dequeue();
  }

  // Everything shown, in order of kind; handy in failure messages.
  QStringList all() const { return messages + errors + confirmations + questions + inputs; }

  QStringList messages;
  QStringList errors;
  QStringList confirmations;
  QStringList questions;              // the texts asked with named answers
  QList<QStringList> questionAnswers; // their answers, offered in order
  QStringList inputs;
  QStringList saveDialogs;
  QList<Balloon> balloons;
  QStringList unexpected;
  QQueue<bool> confirmAnswers;
  // Answers to questions with named answers: a label, or "default".
  QQueue<QString> askAnswers;
  QQueue<std::optional<QString>> inputAnswers;
  QQueue<std::optional<QString>> saveAnswers;
};
