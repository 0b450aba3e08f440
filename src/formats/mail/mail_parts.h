#pragma once

#include <QByteArray>
#include <QString>

#include "formats/mail/gmime_include.h"

// Reading GMime's objects into Qt's types: the leaf parts of a mail, their
// type, their bytes and their text, each within the mail limits.

QString FromGChar(const char* text);
// Takes ownership of a string GMime allocated.
QString TakeGChar(char* text);

// "text/html", in lower case; application/octet-stream when the part says none.
QString MimeTypeOf(GMimeObject* object);
bool IsAttachment(GMimeObject* object);

// Decoded size without keeping the bytes.
qint64 DecodedSize(GMimePart* part);

// The decoded bytes of a leaf part; false (and nothing kept) when they pass
// the limit.
bool DecodedBytes(GMimePart* part, qint64 limit, QByteArray* out);

// The part's content as it stands in the mail, still encoded (at most limit).
QByteArray EncodedBytes(GMimePart* part, qint64 limit);

// The part's text in its declared charset, cut (`*cut`) past the length the
// view can lay out in reasonable time.
QString PartText(GMimePart* part, bool* cut);

// The file name the sender gave, or a stand-in naming the type.
QString AttachmentName(GMimePart* part, const QString& mimeType);
