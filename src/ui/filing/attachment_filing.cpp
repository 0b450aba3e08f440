/*
 * Files a mail attachment's private copy as a dropped file by making it the current document for
 * one call to the filing controller, then giving the screen back to the mail. The mail's document
 * is copied first and restored on every way out.
 */
#include "ui/filing/attachment_filing.h"

#include "core/intake/intake.h"
#include "ui/app_context.h"
#include "ui/filing/filing_controller.h"

#include <QFileInfo>

Result FileMailAttachment(AppContext& context, FilingController& filing,
                          const QString& privateCopy) {
  AppState& state = context.state;
  // The attachment is the document for the length of its own filing only.
  const CurrentDocument mail = state.document;
  // The destructor copies the saved mail back over state.document on every return, the failure one
  // included. Whatever the filing changed in the attachment's name, newName or prefix never
  // outlives the call.
  struct Restore {
    CurrentDocument& document;
    const CurrentDocument& mail;
    ~Restore() { document = mail; }
  } restore{state.document, mail};

  CurrentDocument& aside = state.document;
  aside.source = DocumentSource::DroppedFile;
  aside.path = privateCopy;
  aside.droppedCount = 1;
  const QString fileName = FileNamePart(privateCopy);
  aside.extension = ExtensionOf(privateCopy).toUpper();
  aside.name = fileName.left(fileName.size() - aside.extension.size()).toUpper();
  aside.newName.clear();
  aside.filingConfirmed = false;

  QString folder;
  if (const Result filed = filing.fileAsideIntoIdentityFolder(&folder); !filed)
    return Result::failure(QStringLiteral("Saisissez d'abord l'identité de la patiente : la pièce "
                                          "jointe est classée dans son dossier.\r") +
                           filed.error());
  // newName is still the attachment's here, because the restore runs only once the function
  // returns.
  if (!folder.isEmpty())
    context.prompter.balloon(QStringLiteral("Pièce jointe classée"),
                             folder + QLatin1Char('/') + state.document.newName);
  return Result::success();
}
