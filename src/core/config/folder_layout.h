#pragma once

#include "core/common/result.h"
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

// The folders the configuration load falls back to for a root: the same
// data, conf and help below it that the options dialog derives.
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

// Makes a folder whose parent exists; true when it is there afterwards. One
// level only: a missing parent (a network share not mounted) is an error the
// user must see, not a tree quietly made somewhere unexpected.
bool MakeFolderOneLevel(const QString& path);

// "<heading> : <path>", why the folder could not be made, and where to choose
// another one.
QString FolderCreationError(const char* heading, const QString& path);

// Makes the root (one level below an existing folder) and its data, list and
// help folders when missing; stops at the first that cannot be made.
Result MakeFolderLayout(const RootFolders& layout);

// What a folder offered as the data folder holds.
enum class DataFolderContents {
  Missing,         // nothing there (or not a folder)
  NoPatientFolder, // a folder without any patient folder in it
  PatientFolders,  // at least one patient folder
};
// Shared folders, whose names begin with '@', are not patient folders.
DataFolderContents InspectDataFolder(const QString& data);
