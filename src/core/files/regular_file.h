#pragma once

#include "core/common/result.h"

#include <QByteArray>
#include <QString>

// Documents come from anywhere: a dropped ".txt" may be a named pipe that
// never ends, or a link to /dev/zero that never stops giving. Only a
// regular file is read, and never more than the caller can show.

// Fails, with the text the user sees, unless path names a regular file
// (after links) that can be opened for reading. Never blocks.
Result CheckRegularFile(const QString& path);

// Reads at most maxBytes of the regular file at path; cut tells whether the
// file held more. Never blocks on a pipe or device.
Result ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes,
                       bool* cut = nullptr);

// The error box text for a document that cannot be opened, in the words the
// secretary knows from the Windows program.
QString CannotOpenMessage(const QString& path, const QString& reason);
