#pragma once

#include "core/common/result.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Moves a document into place without ever replacing an existing file. On
// one file system it is a rename. Across file systems the bytes are copied to
// a temporary name in the target folder, flushed to disk and checked for size,
// then renamed into place; only then is the source removed. Whatever fails,
// the source stays as it was and no partial target is left behind. The filed
// document gets the permissions a copy would: the source's read and write
// bits less the umask, the group a new file of the target folder gets.
// `beforeSourceRemoved`, when given, runs once the copy is in place and the
// source is about to go (the crash tests stop there).
Result MoveDocument(const QString& source, const QString& target,
                    const std::function<void()>& beforeSourceRemoved = {});

// Writes a new document at `target` without ever replacing an existing file:
// the bytes go to a temporary name beside it, are flushed to disk, and are
// then renamed into place. Whatever fails, no partial target is left behind.
// The document is readable as any new file of the user's (0666 less the
// umask, the folder's group when the folder passes it on).
Result WriteNewDocument(const QString& target, const QByteArray& bytes);

// Replaces the content of `path` (or makes the file) with `bytes`: written
// beside it under a temporary name, synced, then renamed over it, so that a
// crash leaves the old content or the new one. A symbolic link is refused.
Result ReplaceFileContent(const QString& path, const QByteArray& bytes);

// Sets the modification time of a file or folder to the millisecond, leaving
// its access time.
bool SetModificationTime(const QString& path, const QDateTime& at);

// Size in bytes of the file or folder at `path`; 0 when there is none.
qint64 FileSizeOf(const QString& path);

// Sets the access and modification times of a file or folder, each rounded
// down to the 2-second steps the Windows program's files carry. Linux keeps
// no settable creation time, so `creation` is accepted and not used. False
// when the path cannot be changed.
bool SetFileTimes(const QString& path, const QDateTime& creation, const QDateTime& lastAccess,
                  const QDateTime& lastWrite);

// Sets only the modification time of a file, in the same 2-second steps.
bool SetLastWriteTime(const QString& path, const QDateTime& at);
