#pragma once

#include <QFrame>
#include <QHash>

#include <memory>

class DescendantFilter;
class Prompter;
class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class RichEdit;

// Panel_RTF: the formatting toolbar ToolBar1 above RichEdit1, the edit and
// format actions (ActionList2) and the popup Popup_RTF.
class RichTextPanel : public QFrame {
  Q_OBJECT
public:
  RichTextPanel(Prompter& prompter, QWidget* parent = nullptr);
  ~RichTextPanel() override;

  RichEdit* richEdit() const { return m_edit; }
  // By objectName: RichEditBold1 … EditSelectAll1, RTF_Plain.
  QAction* action(const QString& name) const { return m_actions.value(name); }
  QMenu* popup() const { return m_popup; }

  // Fills Popup_RTF: the capture items first (Nom, Le NOM, Prénom, Date de
  // naissance, Préfixe), the edit items, the style reset, then printDocument.
  void buildPopup(const QList<QAction*>& captureActions, QAction* print);

  // fillFontList: the fonts the printer can print, which on this system are
  // the installed fonts; then "Arial".
  void fillFontList();

  // The toolbar handlers.
  void fontChosen();
  void sizeChosen();
  void colourChosen(int index);
  void togglePlainText();

  // Brings the check states and the edit actions up to date.
  void updateActions();

protected:
  void showEvent(QShowEvent* event) override;

private:
  QAction* addAction(const QString& name, const QString& caption, const QString& hint,
                     const QKeySequence& key, bool checkable);
  void buildToolBar();
  QWidget* focusedEdit() const;

  Prompter& m_prompter;
  RichEdit* m_edit = nullptr;
  QToolBar* m_toolBar = nullptr;
  QComboBox* m_fonts = nullptr;
  QComboBox* m_sizes = nullptr;
  QComboBox* m_colours = nullptr;
  QMenu* m_popup = nullptr;
  QHash<QString, QAction*> m_actions;
  std::unique_ptr<DescendantFilter> m_focusWatch;
};
