#pragma once

#include "core/common/result.h"

#include <QByteArray>
#include <QString>

// The error box text for a document that cannot be opened, in the words the
// secretary knows from the Windows program.
QString CannotOpenMessage(const QString& path, const QString& reason);

// Checks that the file exists and can be read, without reading it all.
Result CheckReadable(const QString& path);

// Reads a whole document file.
Result ReadDocumentFile(const QString& path, QByteArray& bytes);
