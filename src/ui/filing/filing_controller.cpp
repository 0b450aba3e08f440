#include "ui/filing/filing_controller.h"

#include "core/duplicates/duplicate_check.h"
#include "core/filing/file_document.h"
#include "core/filing/filing_guards.h"
#include "core/filing/filing_target_checks.h"
#include "core/patients/folder_name_index.h"
#include "core/patients/patient_folder_lookup.h"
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
      m_identity(identity), m_folders(folders), m_checksumCache(DefaultChecksumCacheFolder()) {
  // The folder index the searches answer from: no second reading of the data
  // folder.
  m_lookup = [this](const QString& data) -> std::unique_ptr<PatientFolderLookup> {
    return std::make_unique<SnapshotLookup>(m_context.patientFolders().snapshot(data));
  };
}

void FilingController::askFileName() {
  const AppState& state = m_context.state;
  askFileName(DestinationOfFolder(state.folders.data, state.target.folderName(), identityFields()));
}

void FilingController::askFileName(const FilingDestination& destination) {
  AppState& state = m_context.state;
  if (m_hooks.setDocumentCaption)
    m_hooks.setDocumentCaption(destination.folder);
  PrefixDialog* dialog = m_context.prefixDialog;
  state.previousIdentity.surname = m_identity.surnameBox()->currentText();
  state.previousIdentity.firstName = m_identity.firstNameBox()->currentText();
  state.previousIdentity.prefix = dialog ? dialog->prefixText() : QString();
  if (!dialog)
    return;
  dialog->prepare(destination);
  dialog->exec();
}

std::optional<FilingDestination> FilingController::settle(const FilingDestination& destination) {
  const QString& data = m_context.state.folders.data;
  const IdentityFields typed = identityFields();
  const std::unique_ptr<PatientFolderLookup> folders = m_lookup(data);
  const GuardQuestion question = CheckDestination(destination, typed, *folders);
  if (!question.needed())
    return destination;
  QStringList labels;
  for (const GuardChoice& choice : question.choices)
    labels << choice.label;
  const int answer = m_context.prompter.ask(question.text, labels, question.defaultChoice);
  const GuardChoice& chosen =
      question.choices.value(answer, question.choices[question.defaultChoice]);
  switch (chosen.action) {
  case GuardChoice::Action::GoBack:
    return std::nullopt;
  case GuardChoice::Action::FileHere:
    return destination;
  case GuardChoice::Action::UseFolder:
    return DestinationOfFolder(data, chosen.folderName, typed);
  }
  return std::nullopt;
}

void FilingController::fileIntoPointedFolder() {
  AppState& state = m_context.state;
  if (m_folders.list()->count() == 0) {
    m_context.prompter.message(QStringLiteral("Pas de dossier sélectionné !!!"));
    return;
  }
  // Only a folder the user pointed at for this document: never the entry a
  // search made current, nor one left from a former document.
  const QString folderName = m_folders.pointedFolderName();
  if (folderName.isEmpty()) {
    m_context.prompter.message(kPointAFolderFirst);
    return;
  }
  m_folders.addToHistory(folderName);
  const std::optional<FilingDestination> destination =
      settle(DestinationOfFolder(state.folders.data, folderName, identityFields()));
  if (!destination)
    return;
  fileInto(FilingWay::IntoPointedFolder, *destination);
}

void FilingController::createFolderAndFile() {
  AppState& state = m_context.state;
  // The names take the one form folder names have, whichever way they came
  // into the fields, and the fields show it: what is filed is what is shown.
  const IdentityDestination built = DestinationOfIdentity(identityFields(), state.folders.data);
  m_identity.showNormalisedIdentity(built.normalised);
  if (!built.status) {
    state.target.pointAt(state.folders.data, QString());
    if (m_hooks.showFolderStatus)
      m_hooks.showFolderStatus(built.status.error());
    m_context.prompter.error(built.status.error());
    return;
  }
  if (m_hooks.showFolderStatus)
    m_hooks.showFolderStatus(built.destination.folder);
  const std::optional<FilingDestination> destination = settle(built.destination);
  if (!destination)
    return;
  fileInto(FilingWay::IntoIdentityFolder, *destination);
}

Result FilingController::fileAsideIntoIdentityFolder(QString* filedInto) {
  AppState& state = m_context.state;
  if (filedInto)
    filedInto->clear();
  const IdentityDestination built = DestinationOfIdentity(identityFields(), state.folders.data);
  if (!built.status)
    return built.status;
  m_identity.showNormalisedIdentity(built.normalised);
  const std::optional<FilingDestination> destination = settle(built.destination);
  if (!destination)
    return Result::success();
  state.target.pointAt(state.folders.data, destination->folderName);
  askFileName(*destination);
  if (!state.document.filingConfirmed)
    return Result::success();
  state.document.filingConfirmed = false;
  if (file(FilingWay::IntoIdentityFolder, *destination, false) && filedInto)
    *filedInto = destination->folder;
  return Result::success();
}

void FilingController::fileInto(FilingWay way, const FilingDestination& destination) {
  AppState& state = m_context.state;
  state.target.pointAt(state.folders.data, destination.folderName);
  if (!passesDuplicateCheck(destination))
    return;
  askFileName(destination);
  if (!state.document.filingConfirmed)
    return;
  state.document.filingConfirmed = false;
  // A document that did not reach its folder keeps the viewer open, so the
  // pasted text or the dropped file is still at hand.
  if (!file(way, destination))
    return;
  if (m_hooks.closeViewer)
    m_hooks.closeViewer();
  if (way == FilingWay::IntoPointedFolder)
    (void)m_clipboard.clearText();
}

bool FilingController::passesDuplicateCheck(const FilingDestination& destination) {
  const CurrentDocument& document = m_context.state.document;
  if (document.source != DocumentSource::DroppedFile || document.path.isEmpty())
    return true;
  const std::optional<DuplicateMatch> match =
      FindDuplicateInFolder(destination.folder, document.path, m_checksumCache);
  if (!match)
    return true;
  const QStringList answers{kTrashTheCopy, kFileAnyway, kBackToDocument};
  const int answer =
      m_context.prompter.ask(DuplicateMessage(*match, destination.folderName), answers, 2);
  if (answer == 1)
    return true;
  if (answer != 0)
    return false;
  // The copy is never deleted: the trash gives it back if it was a mistake.
  if (Result trashed = m_context.platform.shell->moveToTrash(document.path); !trashed) {
    m_context.prompter.error(trashed.error());
    return false;
  }
  if (m_hooks.closeViewer)
    m_hooks.closeViewer();
  return false;
}

IdentityFields FilingController::identityFields() const {
  IdentityFields fields;
  fields.surname = m_identity.surnameBox()->currentText();
  fields.firstName = m_identity.firstNameBox()->currentText();
  fields.dateText = m_identity.birthDateField()->fieldText();
  return fields;
}

bool FilingController::file(FilingWay way, const FilingDestination& destination, bool openFolder) {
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
  request.patientFolder = destination.folder;
  request.fileName = state.document.newName;
  // The index describes the folder's patient, read from its name.
  request.identity = destination.index;
  request.prefix = state.document.prefix;
  // The data folder is held to the one first found under its path; a share
  // that was not there at the start is taken the first time it is.
  RecordDataFolderIdentity(state.folders);
  request.dataFolder = state.folders.data;
  request.dataIdentity = state.folders.dataIdentity;
  request.settingsFile = state.folders.settingsFile;

  // Every filing goes into this desk's journal, for the undo and for a
  // crash in the middle.
  FilingJournal journal = FilingJournal::besideSettings(state.folders.settingsFile);
  const FilingOutcome outcome = FileDocument(request, m_context.clock, journal);
  // A folder this filing made is in the found-folders list at once.
  if (way == FilingWay::IntoIdentityFolder)
    m_context.patientFolders().noteChanged(request.patientFolder);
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
  state.document.filed = true;
  if (openFolder && (!m_hooks.openFolderAtEnd || m_hooks.openFolderAtEnd())) {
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
