#pragma once

#include "core/common/result.h"

#include <QString>

struct GlobalState;
class ShellServices;
class WordConverter;

// The RTF written beside a Word document: the same folder and name, the last
// extension replaced by ".RTF" (always upper case).
QString RtfPathFor(const QString& docPath);

// Converts the Word document at DocPath to RTF beside it, with the first
// page's header moved to the top of the body. On success DocPath names the
// RTF and the Word document is in the trash; DocName and DocExt stay. On
// failure nothing has changed: DocPath, the Word document and any file
// already named like the output are as they were.
Result ConvertDocToRTF(GlobalState& state, WordConverter& converter, ShellServices& shell);
