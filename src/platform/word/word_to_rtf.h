#pragma once

#include "core/common/result.h"

#include <QString>

struct AppState;
class ShellServices;
class WordConverter;

// The RTF written beside a Word document: the same folder and name, the last
// extension replaced by ".RTF" (always upper case).
QString RtfPathFor(const QString& docPath);

// Converts the Word document at document.path to RTF beside it, with the first
// page's header moved to the top of the body. On success document.path names the
// RTF and the Word document is in the trash; document.name and document.extension stay. On
// failure nothing has changed: document.path, the Word document and any file
// already named like the output are as they were.
Result ConvertWordToRtf(AppState& state, WordConverter& converter, ShellServices& shell);
