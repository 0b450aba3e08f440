#pragma once

#include "core/files/regular_file.h"

#include <QByteArray>
#include <QString>

// What the displays may read of a document: text is laid out slowly, so a
// text file is shown up to a cap with a note; RTF carries its pictures.
inline constexpr qint64 kMaxShownTextBytes = 4LL * 1024 * 1024;
inline constexpr qint64 kMaxShownRtfBytes = 64LL * 1024 * 1024;

// Checks that the path names a regular file that can be read, without
// reading it (a pipe or device is refused, never waited on).
inline Result CheckReadable(const QString& path) {
  return CheckRegularFile(path);
}

// Reads at most maxBytes of a document file; cut says whether it held more.
inline Result ReadDocumentFile(const QString& path, QByteArray& bytes, qint64 maxBytes, bool* cut) {
  return ReadRegularFile(path, maxBytes, &bytes, cut);
}

// The note shown after a document cut to what the display can show.
QString CutNote(qint64 shownBytes);
