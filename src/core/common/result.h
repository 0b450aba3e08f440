#pragma once

#include <QString>

#include <utility>

// The outcome of an operation that can fail. The error is the text the user
// will see, in French, ready for a message box.
class [[nodiscard]] Result {
public:
  static Result success() { return Result(); }
  static Result failure(QString error) { return Result(std::move(error)); }

  bool ok() const { return m_error.isEmpty(); }
  explicit operator bool() const { return ok(); }
  const QString& error() const { return m_error; }

private:
  Result() = default;
  explicit Result(QString error)
      : m_error(error.isEmpty() ? QStringLiteral("Erreur inconnue") : std::move(error)) {}
  QString m_error;
};
