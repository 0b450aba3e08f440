#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;

// A "simple combo box": an edit line over a list that is always open. The
// list keeps its entries sorted without regard to case.
class ChoiceBox : public QWidget {
  Q_OBJECT
public:
  explicit ChoiceBox(const QString& name, QWidget* parent = nullptr);

  QLineEdit* edit() const { return m_edit; }
  QListWidget* list() const { return m_list; }
  QString text() const;
  QStringList items() const;
  void setItems(const QStringList& items);
  void addItem(const QString& text);
  // Deletes the selected entry; nothing when none is selected.
  void deleteSelected();

signals:
  void selectedByUser(); // a click or a key chose an entry; the edit line shows it
  void doubleClicked();

private:
  QLineEdit* m_edit = nullptr;
  QListWidget* m_list = nullptr;
  bool m_loading = false;
};
