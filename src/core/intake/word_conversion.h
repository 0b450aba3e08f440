#pragma once

#include "core/common/result.h"
#include "core/common/trash.h"

#include <QString>

struct CurrentDocument;

// What converting a Word document asks of the desktop besides the trash: a
// program that writes the RTF.
class RtfConverter {
public:
  virtual ~RtfConverter() = default;
  // Writes rtfPath from docPath; the error text says what went wrong.
  virtual Result convertToRtf(const QString& docPath, const QString& rtfPath) = 0;
};

// The RTF written beside a Word document: the same folder and name, the last
// extension replaced by ".RTF" (always upper case).
QString RtfPathFor(const QString& docPath);

// Converts the Word document at document.path to RTF beside it. On success
// document.path names the RTF, which is the document from now on, and the
// Word document is in the trash; document.name stays, and so does
// document.extension for a .doc, while a .docx or .odt becomes ".RTF". On
// failure nothing has changed: document.path, the Word document and any file
// already named like the output are as they were.
Result ConvertWordToRtf(CurrentDocument& document, RtfConverter& converter, Trash& trash);
