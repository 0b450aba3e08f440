#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The program's own temporary files that a crash in the middle of a save can
// leave behind, recognised by their exact names:
// - "<file>.XXXXXX": the new text of a settings, list or index file
//   (_INDEX.INI.a1B2c3), before it replaced the file;
// - ".<name>.quorvane-XXXXXX": a document being copied in from another disk,
//   or a pasted note being written, before it took its name;
// - ".quorvane-XXXXXX.rtf": a pasted note of an earlier version.
// XXXXXX stands for six letters or digits, not all of them lower-case
// letters: that is a word, a copy someone made by hand.
bool IsOwnLeftover(const QString& fileName, const QStringList& ownFiles = {});

// Removes the leftovers of `folder` whose last change is older than
// `cutoff`, so that no other desk can still be writing them. `ownFiles` names
// the files whose "<file>.XXXXXX" temporaries are ours (_INDEX.INI always
// is). Only regular files are removed. Returns how many went.
int RemoveOwnLeftovers(const QString& folder, const QDateTime& cutoff,
                       const QStringList& ownFiles = {});

// The cutoff for a leftover: an hour ago. A save takes a moment, a copy of a
// big clip over a slow share a few minutes.
QDateTime LeftoverCutoff();
