#pragma once

#include "ui/maintenance/folder_list_menu.h"

#include <QObject>

#include <memory>

class ConsoleSink;
class FolderMergeController;
class QPlainTextEdit;

// Everything the found-folders list offers for keeping patient folders in
// order: its context menu with the three folder actions, and the merge by
// dragging with its console strip. Lives as long as the list.
class FolderMaintenance : public QObject {
  Q_OBJECT
public:
  // captionPanel (the list's caption panel, sharing its menu) may be null;
  // memo is the console strip the merge's copy writes into.
  FolderMaintenance(AppContext& context, QListWidget* list, QWidget* captionPanel,
                    QPlainTextEdit* memo, FolderListHooks hooks);
  ~FolderMaintenance() override;

  FolderListMenu* menu() const { return m_menu; }
  FolderMergeController* merge() const { return m_merge; }

private:
  std::unique_ptr<ConsoleSink> m_console;
  FolderListMenu* m_menu = nullptr;
  FolderMergeController* m_merge = nullptr;
};
