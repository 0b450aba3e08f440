#pragma once

#include "core/filing/filing_destination.h"

#include <QDialog>
#include <QFrame>

#include <array>
#include <memory>

struct AppContext;
class ChoiceBox;
class DescendantFilter;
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

  // Fills the dialog for the current document (rule A) and the folder it is
  // filed into: the header and the confirmation show that destination, in
  // large type, whatever the filing target becomes meanwhile.
  void prepare(const FilingDestination& destination);
  // The same for the filing target as it stands.
  void prepare();
  const FilingDestination& destination() const { return m_destination; }
  void clearPrefix();
  // A new document: no prefix, no destination.
  void startNewDocument();
  void setPrefixText(const QString& text);
  QString prefixText() const;

  QComboBox* prefixBox() const { return m_prefix; }
  QLineEdit* fileName() const { return m_fileName; }
  QLineEdit* extension() const { return m_extension; }
  QLabel* titleLabel() const { return m_title; } // the destination's path
  QLabel* patientLabel() const { return m_patient; }
  QLabel* birthLabel() const { return m_birth; }
  QLabel* folderStateLabel() const { return m_folderState; }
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
  void done(int result) override;

private:
  void buildView();
  void buildMenus();
  void listClicked(int index);
  void listExit(int index);
  void leavePrefix();
  // The dialog sees its controls' events before they do: Enter and Escape
  // anywhere, a field losing the focus, the date picker clicked.
  bool routeEvent(QWidget* receiver, QEvent* event);
  void focusLeaving(QWidget* old);
  bool inside(QWidget* widget, QWidget* container) const;

  AppContext& m_context;
  FilingDestination m_destination;
  QLabel* m_patient = nullptr;
  QLabel* m_birth = nullptr;
  QLabel* m_folderState = nullptr;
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
  std::unique_ptr<DescendantFilter> m_eventRouter;
};
