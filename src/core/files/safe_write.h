#pragma once

#include "core/common/result.h"

#include <QByteArray>
#include <QString>

// Every file the program writes goes through here, so that a crash or a full
// disk leaves either the old file or the new one, never half of one, and a
// failure is always reported.
//
// The errors are the reason alone, in French ("le disque est plein"); the
// caller says which file it was writing and why.

// Whether a file reached through a symbolic link may be written through it.
// The patient index never is: the link could lead out of the data folder.
enum class LinkPolicy { Follow, Refuse };

// Replaces the file with `bytes`: written beside it under a temporary name,
// every byte checked, flushed and synced to disk, then renamed into place.
// A file without any write permission is read-only and is refused, as the
// Windows attribute is, even for root. The folder must exist: none is made.
Result WriteFileSafely(const QString& path, const QByteArray& bytes,
                       LinkPolicy links = LinkPolicy::Follow);

// Writes a file that must not exist yet (a private copy): written and synced
// under a hidden temporary name beside it, then moved into place without
// ever replacing a file that appeared meanwhile (WriteNewDocument). The
// error names the file.
Result WriteNewFileSafely(const QString& path, const QByteArray& bytes);

// The reason for an errno value, in the words the user reads.
QString FileErrorText(int error);
