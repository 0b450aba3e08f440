#pragma once

#include "ui/filing/viewer_hooks.h"

#include <QWidget>

#include <memory>

struct AppContext;
class ClipboardSource;
class FilingController;
class FoundFoldersPanel;
class IdentityPanel;
class QPushButton;
class QTimer;

// The viewer's left column: identity entry above the found folders, and the
// filing they lead to. The viewer puts it into Panel1 and fills the hooks.
// Enter that no control takes presses btn_ranger, the column's default button.
class LeftColumn : public QWidget {
  Q_OBJECT
public:
  // The window's clipboard timer and cancel button go to the identity panel.
  // `clipboard` may be null: the desktop's clipboard is used.
  LeftColumn(AppContext& context, ViewerHooks hooks, QTimer& clipboardTimer,
             QPushButton& cancelButton, ClipboardSource* clipboard = nullptr,
             QWidget* parent = nullptr);
  ~LeftColumn() override;

  ViewerHooks& hooks() { return m_hooks; }
  IdentityPanel* identity() const { return m_identity; }
  FoundFoldersPanel* folders() const { return m_folders; }
  FilingController* filing() const { return m_filing; }

  // Enter: presses btn_ranger when it is enabled. True when it was pressed.
  // With folders listed but none pointed at, says how to point one.
  bool pressDefaultButton();

  // A new document came in: the identity, the found folders, the pointed
  // entry, the prefix and the filing target of the former one are emptied.
  // The former identity stays reachable through the restore command only.
  void startNewDocument();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  AppContext& m_context;
  ViewerHooks m_hooks;
  std::unique_ptr<ClipboardSource> m_ownClipboard;
  IdentityPanel* m_identity = nullptr;
  FoundFoldersPanel* m_folders = nullptr;
  FilingController* m_filing = nullptr;
};
