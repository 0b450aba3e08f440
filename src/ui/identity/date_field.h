#pragma once

#include <QLineEdit>

// The date of birth field: a dd/mm/yyyy mask whose blank text reads
// "  /  /    ". The usual separators typed by hand or found in letters become
// "/", letters are dropped.
class DateField : public QLineEdit {
  Q_OBJECT
public:
  explicit DateField(QWidget* parent = nullptr);

  // The text as shown, blanks included ("  /  /    " when empty).
  QString fieldText() const;
  void setFieldText(const QString& text);

  // What a typed character becomes: "/" for a separator, nothing for a
  // letter, itself otherwise.
  static QString mapTypedText(const QString& typed);

signals:
  void left();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};
