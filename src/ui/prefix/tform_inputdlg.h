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
class Tform_InputDLG : public QDialog {
  Q_OBJECT
public:
  explicit Tform_InputDLG(AppContext& context, QWidget* parent = nullptr);
  ~Tform_InputDLG() override;

  // Fills the dialog for the current document (the target folder, rule A).
  void prepare();
  void clearPrefix();
  void setPrefixText(const QString& text);
  QString prefixText() const;

  QComboBox* prefixe() const { return m_prefixe; }
  QLineEdit* fileName() const { return m_fileName; }
  QLineEdit* extension() const { return m_extension; }
  QLabel* titre() const { return m_titre; }
  ChoiceBox* choiceList(int index) const { return m_lists.at(size_t(index)); }
  QListWidget* liste4() const { return m_liste4; }
  QString listTitle(int index) const;

public slots:
  void Ranger();
  void LISTES_GET();
  bool LISTES_SAVE();
  void btn_RAZClick();
  void changeTitle(int index);
  void DateTimePicker1Click();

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
  void PrefixeExit();
  void onFocusChanged(QWidget* old, QWidget* now);
  bool inside(QWidget* widget, QWidget* container) const;

  AppContext& m_context;
  QLabel* m_titre = nullptr;
  std::array<QGroupBox*, 5> m_groups{};
  std::array<ChoiceBox*, 4> m_lists{};
  QListWidget* m_liste4 = nullptr;
  NameRowPanel* m_nameRow = nullptr;
  QComboBox* m_prefixe = nullptr;
  QToolButton* m_image = nullptr;
  QLineEdit* m_fileName = nullptr;
  QDateTimeEdit* m_picker = nullptr;
  QLineEdit* m_extension = nullptr;
  QPushButton* m_raz = nullptr;
  QPushButton* m_ok = nullptr;
  bool m_previewing = false;
};
