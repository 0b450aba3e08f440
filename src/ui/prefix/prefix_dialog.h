#pragma once

#include <QDialog>
#include <QFrame>

#include <array>

struct AppContext;
class ChoiceBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The name row: a click on the panel itself (not on a field) empties the
// prefix.
class NameRowPanel : public QFrame {
  Q_OBJECT
public:
  using QFrame::QFrame;
signals:
  void clicked();

protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// "Ajouter un Préfixe à ce Dossier Patient ...": settles the document's new
// file name from its stem, a prefix picked in the choice lists, and its
// extension, and asks the user to confirm it before filing.
class PrefixDialog : public QDialog {
  Q_OBJECT
public:
  explicit PrefixDialog(AppContext& context, QWidget* parent = nullptr);
  ~PrefixDialog() override;

  // Fills the dialog for the current document (the target folder, rule A).
  void prepare();
  void clearPrefix();
  void setPrefixText(const QString& text);
  QString prefixText() const;

  QComboBox* prefixBox() const { return m_prefix; }
  QLineEdit* fileName() const { return m_fileName; }
  QLineEdit* extension() const { return m_extension; }
  QLabel* titleLabel() const { return m_title; }
  ChoiceBox* choiceList(int index) const { return m_lists.at(size_t(index)); }
  QListWidget* recentList() const { return m_recent; }
  QString listTitle(int index) const;

public slots:
  void confirmName();
  void loadLists();
  bool saveLists();
  void resetName();
  void changeTitle(int index);
  void stampFromPicker();

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildView();
  void buildMenus();
  void listClicked(int index);
  void listExit(int index);
  void leavePrefix();
  void onFocusChanged(QWidget* old, QWidget* now);
  bool inside(QWidget* widget, QWidget* container) const;

  AppContext& m_context;
  QLabel* m_title = nullptr;
  std::array<QGroupBox*, 5> m_groups{};
  std::array<ChoiceBox*, 4> m_lists{};
  QListWidget* m_recent = nullptr;
  NameRowPanel* m_nameRow = nullptr;
  QComboBox* m_prefix = nullptr;
  QToolButton* m_image = nullptr;
  QLineEdit* m_fileName = nullptr;
  QDateTimeEdit* m_picker = nullptr;
  QLineEdit* m_extension = nullptr;
  QPushButton* m_raz = nullptr;
  QPushButton* m_ok = nullptr;
  bool m_previewing = false;
};
