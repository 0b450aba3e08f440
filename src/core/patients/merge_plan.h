#pragma once

#include "core/common/result.h"

#include <QString>
#include <QStringList>

// The rules of merging one patient folder into another by dragging its entry
// in the found-folders list: which entry is the target, what is refused, how
// the copy is run and how its outcome is checked before the source may go.

// What a drop on the found-folders list designates.
struct MergeRows {
  bool merge = false;
  int sourceRow = -1;
  int targetRow = -1;
};

// The bar stands along the top edge of the entry at the drop point, so the
// target is the entry just above it. `rowAtPoint` is the entry under the drop
// point, `rowCount` when the point lies below the last entry. No merge when
// the list has no current entry or the bar stands above the first entry.
MergeRows MergeRowsForDrop(int currentRow, int rowAtPoint, int rowCount);

// The message of a drop that designates no target.
QString DropUnderFirstNameMessage();

// The first question: source name, two line breaks, the arrow, two line
// breaks, target name.
QString MergeConfirmationText(const QString& sourceName, const QString& targetName);

// The second question, naming the source folder's path upper-cased (a-z).
QString DeleteSourceQuestion(const QString& sourcePath);

// Refuses, before anything is touched, a merge that cannot end well: a
// folder merged into itself (also through a link), a source or target that is
// no longer a folder, or one that is a symbolic link (its documents would be
// copied from or to a place outside the data folder, and trashing the link
// would not remove them).
Result CheckMergeFolders(const QString& sourcePath, const QString& targetPath);

// The items of the source folder's top level that the copy takes: all but
// the folder's own index (any case of _INDEX.INI, as a share from Windows
// would match it), its index lock and the program's own leftovers. Full
// paths, sorted.
QStringList MergeCopyItems(const QString& sourcePath);

// The copy program and its arguments: the items above into the target at
// the same relative places, recursively, replacing files of the same name
// without asking, keeping their times, one line per item copied; a replaced
// file of the target is kept beside it under a numbered backup name. Paths
// go as arguments, never through a shell. Empty when there is nothing to
// copy.
QString CopyProgram();
QStringList CopyArguments(const QString& sourcePath, const QString& targetPath);

// After the copy program has ended: every item the copy took must be in the
// target, each file with the same size. Otherwise the source must stay, and
// the result names what is missing or differs.
Result VerifyMergeCopy(const QString& sourcePath, const QString& targetPath);

// What a merge's copy ended with, in words for the user; success only when
// the program ended normally with code 0 and the check above passed.
Result MergeCopyOutcome(bool normalExit, int exitCode, const QStringList& errorLines,
                        const QString& sourcePath, const QString& targetPath);

// A folder that may go to the trash as a patient folder: an existing folder
// directly inside the data folder, not the data folder itself. Guards the
// deletion and the end of a merge against a stale or empty target.folder.
Result CheckPatientFolderRemovable(const QString& dataFolder, const QString& folder);
