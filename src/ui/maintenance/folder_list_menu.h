#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

struct AppContext;
class QAction;
class QListWidget;
class QMenu;
class QWidget;

// What the maintenance pieces need from the window that holds the list.
struct FolderListHooks {
  std::function<void()> fileIntoPointed; // fileIntoPointedFolder
  std::function<void()> refresh;         // the surname search, rerun
};

// The context menu of the found-folders list (Popup_ListBox1, also the menu
// of its caption panel) and the three folder actions it offers. The actions
// work on the list's current entry: a right press does not move it.
class FolderListMenu : public QObject {
  Q_OBJECT
public:
  // captionPanel may be null.
  FolderListMenu(AppContext& context, QListWidget* list, FolderListHooks hooks,
                 QWidget* captionPanel = nullptr);

  QMenu* popup() const { return m_popup; }

  // Opens the folder of the current entry in the file manager.
  void openPointedFolder();
  // Lists the folders again.
  void refreshList();
  // target.folder to the trash, after confirmation.
  void deletePointedFolder();

  // What a right press does: target.folder from the current entry, then the
  // menu at the given place (not waited for).
  void openMenu(const QPoint& globalPos);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QAction* addAction(const QString& name, const QString& caption, void (FolderListMenu::*slot)());
  void takeCurrentEntry();

  AppContext& m_context;
  QListWidget* m_list;
  // Kept apart from the list: while the list is taken down its events still
  // pass here, when asking the list for its viewport is no longer allowed.
  QWidget* m_viewport = nullptr;
  FolderListHooks m_hooks;
  QMenu* m_popup = nullptr;
};
