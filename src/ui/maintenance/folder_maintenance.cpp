#include "ui/maintenance/folder_maintenance.h"

#include "ui/maintenance/console_sink.h"
#include "ui/maintenance/folder_merge.h"

#include <QListWidget>

FolderMaintenance::FolderMaintenance(AppContext& context, QListWidget* list, QWidget* captionPanel,
                                     QPlainTextEdit* memo, FolderListHooks hooks)
    : QObject(list), m_console(std::make_unique<PlainTextConsole>(memo)) {
  setObjectName(QStringLiteral("FolderMaintenance"));
  // Both are children of this object, so they go before the console does.
  m_menu = new FolderListMenu(context, list, hooks, captionPanel);
  m_menu->setParent(this);
  m_merge = new FolderMergeController(context, list, *m_console, hooks.refresh);
  m_merge->setParent(this);
}

FolderMaintenance::~FolderMaintenance() {
  // The merge writes into the console until it goes.
  delete m_merge;
}
