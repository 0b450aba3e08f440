/*
 * Builds the root folder and the three folders derived from it, puts them into the application
 * state and makes any of the three that are missing. The two derivations differ only in the names
 * below the root: upper-case names for the defaults, lower-case data, conf and help for a typed
 * root.
 */
#include "core/config/folder_layout.h"

#include "core/filing/filing_target_checks.h"

#include <QDir>
#include <QFileInfo>

QString DefaultRootFolder() {
  return QDir::homePath() + QStringLiteral("/ROOT");
}

RootFolders DefaultRootFolders(const QString& root) {
  return {root, root + QStringLiteral("/DATA"), root + QStringLiteral("/CONF/QUORVANE"),
          root + QStringLiteral("/AIDE")};
}

RootFolders DeriveFoldersFromRoot(const QString& root) {
  return {root, root + QStringLiteral("/data"), root + QStringLiteral("/conf"),
          root + QStringLiteral("/help")};
}

void ApplyRootFolders(AppState& state, const RootFolders& layout) {
  state.folders.root = layout.root;
  state.folders.data = layout.data;
  state.folders.conf = layout.conf;
  state.folders.help = layout.help;
  // The data folder's identity is recorded only after all four paths are set.
  RecordDataFolderIdentity(state.folders);
}

void CreateMissingFolders(const AppState& state) {
  if (state.folders.root.isEmpty() || !QFileInfo(state.folders.root).isDir())
    return;
  for (const QString& folder : {state.folders.data, state.folders.conf, state.folders.help}) {
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
      QDir().mkdir(folder);
  }
}
