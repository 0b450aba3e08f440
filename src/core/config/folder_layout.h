#pragma once

#include "core/state/app_state.h"

#include <QString>

// The four folders that follow from a root.
struct RootFolders {
  QString root;
  QString data;
  QString conf;
  QString help;
};

// The root a first start uses: $HOME/ROOT.
QString DefaultRootFolder();

// The folders the configuration load falls back to for a root:
// DATA, CONF/QUORVANE and AIDE below it.
RootFolders DefaultRootFolders(const QString& root);

// The folders the options dialog derives from a root as typed: data, conf and
// help below it. The root is kept exactly as typed (a trailing '/' gives a
// doubled separator, which the file system accepts).
RootFolders DeriveFoldersFromRoot(const QString& root);

// Puts the four folders into the state's folder layout; a new data folder
// is identified as it stands (RecordDataFolderIdentity).
void ApplyRootFolders(AppState& state, const RootFolders& folders);

// Makes the data, list and help folders in force when they are missing, one
// level each below an existing root. A new installation otherwise starts its
// first day with folders that only the next start would make, and its first
// list save fails. What cannot be made is left for its first use to report.
void CreateMissingFolders(const AppState& state);
