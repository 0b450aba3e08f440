#include "ui/filing/filing_controller.h"

#include "core/filing/file_document.h"
#include "core/patients/patient_index.h"
#include "formats/rtf/rtf_writer.h"
#include "ui/app_context.h"
#include "ui/filing/viewer_hooks.h"
#include "ui/folders/found_folders_panel.h"
#include "ui/identity/clipboard_source.h"
#include "ui/identity/date_field.h"
#include "ui/identity/identity_panel.h"
#include "ui/prefix/prefix_dialog.h"

#include <QComboBox>
#include <QListWidget>
#include <QTextEdit>

FilingController::FilingController(AppContext& context, ViewerHooks& hooks,
                                   ClipboardSource& clipboard, IdentityPanel& identity,
                                   FoundFoldersPanel& folders, QObject* parent)
    : QObject(parent), m_context(context), m_hooks(hooks), m_clipboard(clipboard),
      m_identity(identity), m_folders(folders) {}

void FilingController::askFileName() {
  AppState& state = m_context.state;
  if (m_hooks.setDocumentCaption)
    m_hooks.setDocumentCaption(state.target.folder());
  PrefixDialog* dialog = m_context.prefixDialog;
  state.previousIdentity.surname = m_identity.surnameBox()->currentText();
  state.previousIdentity.firstName = m_identity.firstNameBox()->currentText();
  state.previousIdentity.prefix = dialog ? dialog->prefixText() : QString();
  if (!dialog)
    return;
  dialog->prepare();
  dialog->exec();
}

void FilingController::fileIntoPointedFolder() {
  AppState& state = m_context.state;
  const QString folderName = m_folders.currentFolderName();
  if (m_folders.list()->count() == 0 || folderName.isEmpty()) {
    m_context.prompter.message(QStringLiteral("Pas de dossier sélectionné !!!"));
    return;
  }
  m_folders.addToHistory(folderName);
  state.target.pointAt(state.folders.data, folderName);

  askFileName();
  if (!state.document.filingConfirmed)
    return;
  state.document.filingConfirmed = false;
  if (file(FilingWay::IntoPointedFolder)) {
    if (m_hooks.closeViewer)
      m_hooks.closeViewer();
    (void)m_clipboard.clearText();
  }
}

void FilingController::createFolderAndFile() {
  AppState& state = m_context.state;
  if (Result r = m_identity.buildPatientFolder(); !r) {
    m_context.prompter.error(r.error());
    return;
  }
  askFileName();
  if (!state.document.filingConfirmed)
    return;
  state.document.filingConfirmed = false;
  // A document that did not reach its folder keeps the viewer open, so the
  // pasted text or the dropped file is still at hand.
  if (file(FilingWay::IntoIdentityFolder) && m_hooks.closeViewer)
    m_hooks.closeViewer();
}

IdentityFields FilingController::identityFields() const {
  IdentityFields fields;
  fields.surname = m_identity.surnameBox()->currentText();
  fields.firstName = m_identity.firstNameBox()->currentText();
  fields.dateText = m_identity.birthDateField()->fieldText();
  return fields;
}

bool FilingController::file(FilingWay way) {
  AppState& state = m_context.state;
  FilingRequest request;
  request.way = way;
  request.source = state.document.source;
  request.documentPath = state.document.path;
  if (request.source == DocumentSource::PastedText) {
    // What is filed is the editor's content as it stands, edits included.
    if (QTextEdit* edit = m_hooks.richEdit ? m_hooks.richEdit() : nullptr)
      request.pastedRtf = WriteRtf(*edit->document());
  }
  request.patientFolder = state.target.folder();
  request.fileName = state.document.newName;
  request.identity = identityFields();
  request.prefix = state.document.prefix;

  const FilingOutcome outcome = FileDocument(request, m_context.clock);
  state.document.newName = outcome.fileName;
  // A document that did not reach its folder is an error, told with the
  // error's icon; notices along a filing that went through are plain ones.
  for (const QString& message : outcome.messages) {
    if (outcome.filed())
      m_context.prompter.message(message);
    else
      m_context.prompter.error(message);
  }
  if (!outcome.filed())
    return false;
  if (!m_hooks.openFolderAtEnd || m_hooks.openFolderAtEnd()) {
    if (m_context.platform.windows)
      m_context.platform.windows->rememberOpenedFolder(request.patientFolder);
    m_context.platform.shell->open(request.patientFolder);
  }
  if (m_hooks.setDocumentCaption)
    m_hooks.setDocumentCaption(request.patientFolder);
  if (m_hooks.documentFiled)
    m_hooks.documentFiled();
  return true;
}

void FilingController::rebuildIndex() {
  AppState& state = m_context.state;
  // The folder comes from the identity when none is set yet; building it
  // here also shows it in the status bar.
  if (state.target.isEmpty())
    (void)m_identity.buildPatientFolder();
  const IndexSaveOutcome outcome = ::SavePatientIndex(state, identityFields(), m_context.clock);
  if (m_hooks.setDocumentCaption)
    m_hooks.setDocumentCaption(outcome.caption);
  if (!outcome.status)
    m_context.prompter.error(outcome.status.error());
}
