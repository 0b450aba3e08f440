#pragma once

#include "core/common/result.h"
#include "core/state/app_state.h"

#include <QString>

// The checks a filing passes before anything is moved or written: the data
// folder is still the one the program found, the patient folder lies inside
// it, and the names fit the file system. Each failure is the message the
// user reads; nothing has been touched when it comes.

// Identifies the data folder in force, unless it is already identified under
// the same path (a folder that was missing counts as not identified yet).
// Called whenever the folders are set: the configuration load, the options.
void RecordDataFolderIdentity(FolderLayout& folders);

// The data folder is set, exists, and is the folder first found under its
// path: same device, same inode. Without an identity for this path (a data
// folder missing when the program started), that it exists is enough.
Result CheckDataFolder(const QString& dataFolder, const DataFolderIdentity& firstFound);

// The real path of `folder` (links resolved) lies inside the real path of the
// data folder. A folder that does not exist yet is judged by its parent.
Result CheckFolderInsideData(const QString& dataFolder, const QString& folder);

// The name's bytes fit the longest name the file system of `folder` holds.
// `what` names it in the message ("Le nom du dossier", "Le nom du document").
Result CheckNameLength(const QString& folder, const QString& name, const QString& what);

// The whole check before a document goes into `patientFolder` as `fileName`:
// the data folder, the folder's and the file's name lengths, and where the
// folder really lies.
Result CheckFilingTarget(const QString& dataFolder, const DataFolderIdentity& firstFound,
                         const QString& patientFolder, const QString& fileName);
