#include "core/config/folder_layout.h"

#include <QDir>
#include <QFileInfo>

QString DefaultRootFolder() {
  return QDir::homePath() + QStringLiteral("/ROOT");
}

FolderLayout DefaultFolderLayout(const QString& root) {
  return {root, root + QStringLiteral("/DATA"), root + QStringLiteral("/CONF/QUORVANE"),
          root + QStringLiteral("/AIDE")};
}

FolderLayout DeriveFoldersFromRoot(const QString& root) {
  return {root, root + QStringLiteral("/data"), root + QStringLiteral("/conf"),
          root + QStringLiteral("/help")};
}

void ApplyFolderLayout(GlobalState& state, const FolderLayout& layout) {
  state.DOS_ROOT = layout.root;
  state.DOS_DATA = layout.data;
  state.DOS_CONF = layout.conf;
  state.DOS_AIDE = layout.aide;
}

void CreateMissingFolders(const GlobalState& state) {
  if (state.DOS_ROOT.isEmpty() || !QFileInfo(state.DOS_ROOT).isDir())
    return;
  for (const QString& folder : {state.DOS_DATA, state.DOS_CONF, state.DOS_AIDE}) {
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
      QDir().mkdir(folder);
  }
}
