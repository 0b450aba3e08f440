#pragma once

#include "core/common/result.h"

#include <QString>

struct AppContext;
class FilingController;

// Files a mail's PDF or picture attachment on its own, while the mail stays
// the document on screen. The attachment goes where Ctrl+Enter would send the
// mail: the folder of the identity typed (made when missing), after the same
// guards' question about near-duplicate folders and homonyms, shown at the top
// of the prefix dialog before anything moves. The dialog names it, FileDocument
// moves the private copy in and writes its index entry; then the mail is the
// current document again, its name and prefix as they were. The folder is not
// opened: the secretary is still reading the mail.
//
// Fails, with what to tell the user, when no identity is typed; a cancelled
// dialog is no failure.
Result FileMailAttachment(AppContext& context, FilingController& filing,
                          const QString& privateCopy);
