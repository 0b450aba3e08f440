#pragma once

#include "core/common/result.h"

#include <QString>

// Writes the attachment numbered index of the mail at mailPath into folder,
// under the sender's file name made safe (never outside folder, never over
// an existing file: a number is added instead). written names the file.
// This is how an attachment is opened (from a private folder), saved, or
// handed to the filing on its own.
Result WriteMailAttachment(const QString& mailPath, int index, const QString& folder,
                           QString* written);

// Writes the attachment to exactly the path the user chose (replacing a
// file there, which the save dialog has already asked about).
Result SaveMailAttachmentAs(const QString& mailPath, int index, const QString& target);

// Whether an attachment can be filed on its own in a patient folder: a PDF
// or a picture the viewer shows, by the extension its name carries (the
// filed document keeps it).
bool IsFileableAttachment(const QString& name);
