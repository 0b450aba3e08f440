#pragma once

#include "core/intake/variables_globales.h"

#include <QString>

struct FolderLayout {
  QString root;
  QString data;
  QString conf;
  QString aide;
};

// The root a first start uses: $HOME/ROOT.
QString DefaultRootFolder();

// The folders the configuration load falls back to for a root:
// DATA, CONF/QUORVANE and AIDE below it.
FolderLayout DefaultFolderLayout(const QString& root);

// The folders the options dialog derives from a root as typed: data, conf and
// help below it. The root is kept exactly as typed (a trailing '/' gives a
// doubled separator, which the file system accepts).
FolderLayout DeriveFoldersFromRoot(const QString& root);

// Puts a layout into the global state's four folder fields.
void ApplyFolderLayout(GlobalState& state, const FolderLayout& layout);

// Makes the data, list and help folders in force when they are missing, one
// level each below an existing root. A new installation otherwise starts its
// first day with folders that only the next start would make, and its first
// list save fails. What cannot be made is left for its first use to report.
void CreateMissingFolders(const GlobalState& state);
