#include "ui/filing/filing_controller.h"

#include "core/filing/file_naming.h"
#include "core/filing/file_operations.h"
#include "core/patients/folder_name_index.h"
#include "core/patients/patient_folder.h"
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
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryFile>
#include <QTextEdit>

namespace {

const QString kSelfMove = QStringLiteral("Vous ne pouvez déplacer un fichier sur lui-même");
const QString kRangerError = QStringLiteral("Le document n'a pas été classé : ");

// Whether the target is the very document being filed (dropped from the
// patient folder itself), rather than another document of the same name.
bool isSameFile(const QString& document, const QString& target) {
  const QString a = QFileInfo(document).canonicalFilePath();
  return !a.isEmpty() && a == QFileInfo(target).canonicalFilePath();
}

} // namespace

FilingController::FilingController(AppContext& context, ViewerHooks& hooks,
                                   ClipboardSource& clipboard, IdentityPanel& identity,
                                   FoundFoldersPanel& folders, QObject* parent)
    : QObject(parent), m_context(context), m_hooks(hooks), m_clipboard(clipboard),
      m_identity(identity), m_folders(folders) {}

void FilingController::askFileName() {
  AppState& state = m_context.state;
  if (m_hooks.setDocumentCaption)
    m_hooks.setDocumentCaption(state.target.folder);
  PrefixDialog* dialog = m_context.prefixDialog;
  state.previousIdentity.surname = m_identity.surnameBox()->currentText();
  state.previousIdentity.firstName = m_identity.firstNameBox()->currentText();
  state.previousIdentity.prefix = dialog ? dialog->prefixText() : QString();
  if (!dialog)
    return;
  dialog->prepare();
  dialog->exec();
}

Result FilingController::writePastedText(const QString& target) {
  QTextEdit* edit = m_hooks.richEdit ? m_hooks.richEdit() : nullptr;
  if (!edit)
    return Result::failure(QStringLiteral("Aucun texte à enregistrer"));
  // Written beside the target first, then moved into place: a file that
  // appears meanwhile under the same name is never replaced.
  QTemporaryFile temp(QFileInfo(target).absolutePath() + QStringLiteral("/.quorvane-XXXXXX.rtf"));
  temp.setAutoRemove(true);
  if (!temp.open())
    return Result::failure(QStringLiteral("Impossible d'écrire le fichier ") + target +
                           QLatin1Char('\r') + temp.errorString());
  const QByteArray rtf = WriteRtf(*edit->document());
  if (temp.write(rtf) != rtf.size() || !temp.flush())
    return Result::failure(QStringLiteral("Impossible d'écrire le fichier ") + target +
                           QLatin1Char('\r') + temp.errorString());
  temp.close();
  return MoveDocument(temp.fileName(), target);
}

void FilingController::fileIntoPointedFolder() {
  AppState& state = m_context.state;
  const QString folderName = m_folders.currentFolderName();
  if (m_folders.list()->count() == 0 || folderName.isEmpty()) {
    m_context.prompter.message(QStringLiteral("Pas de dossier sélectionné !!!"));
    return;
  }
  m_folders.addToHistory(folderName);
  state.target.folder =
      CollapseDoubledSeparators(state.folders.data + QStringLiteral("//") + folderName);

  askFileName();
  if (!state.document.filingConfirmed)
    return;
  state.document.filingConfirmed = false;

  const qint64 sourceSize = FileSizeOf(state.document.path);
  state.document.newName = CleanFileName(state.document.newName);
  // The cleaning can leave nothing of a name ("TEMP"): nothing is filed then.
  if (Result r = CheckFileName(state.document.newName); !r) {
    m_context.prompter.message(r.error());
    return;
  }
  const QString target = TargetPath(state.target.folder, state.document.newName);

  if (state.document.source == DocumentSource::PastedText) {
    if (QFileInfo::exists(target)) {
      m_context.prompter.message(target + QStringLiteral(" existe déjà !"));
      return;
    }
    if (Result r = writePastedText(target); !r) {
      m_context.prompter.error(r.error());
      return;
    }
  } else if (QFileInfo::exists(target)) {
    // Another document already has this name: nothing is moved and nothing is
    // recorded, so the secretary is not told a document was filed that was not.
    if (!isSameFile(state.document.path, target)) {
      m_context.prompter.message(target + QStringLiteral(" existe déjà !"));
      return;
    }
    m_context.prompter.message(kSelfMove);
  } else {
    // A move that fails leaves the document where it was; saying so beats
    // recording in the index a document that is not in the folder.
    if (Result r = MoveDocument(state.document.path, target); !r) {
      m_context.prompter.message(r.error());
      return;
    }
  }

  // Sizes are compared on their low 32 bits, as the index's readers expect.
  if (state.document.source == DocumentSource::DroppedFile &&
      quint32(FileSizeOf(target)) != quint32(sourceSize))
    m_context.prompter.message(
        QStringLiteral("Attention le fichier déplacé n'a plus la bonne taille!!!"));
  const QDateTime now = m_context.clock.now();
  if (QFileInfo::exists(target))
    SetLastWriteTime(target, now);
  SetFileTimes(state.target.folder, now, now, now);
  afterFiling();
  if (m_hooks.closeViewer)
    m_hooks.closeViewer();
  (void)m_clipboard.clearText();
}

void FilingController::createFolderAndFile() {
  AppState& state = m_context.state;
  if (Result r = m_identity.buildPatientFolder(); !r) {
    m_context.prompter.message(r.error());
    return;
  }
  askFileName();
  if (!state.document.filingConfirmed)
    return;
  if (Result r = CreatePatientFolder(state.target.folder); !r)
    m_context.prompter.message(r.error());
  m_context.patientFolders().noteChanged(state.target.folder);
  const bool filed = fileIntoTarget();
  state.document.filingConfirmed = false;
  // A document that did not reach its folder keeps the viewer open, so the
  // pasted text or the dropped file is still at hand.
  if (filed && m_hooks.closeViewer)
    m_hooks.closeViewer();
}

bool FilingController::fileIntoTarget() {
  AppState& state = m_context.state;
  if (Result r = CheckFileName(state.document.newName); !r) {
    m_context.prompter.message(r.error());
    return false;
  }
  const QString target = TargetPath(state.target.folder, state.document.newName);
  if (state.document.source == DocumentSource::PastedText) {
    if (QFileInfo::exists(target)) {
      m_context.prompter.message(target + QStringLiteral(" existe déjà !"));
      return false;
    }
    if (Result r = writePastedText(target); !r) {
      m_context.prompter.message(kRangerError + r.error());
      return false;
    }
  } else if (QFileInfo::exists(target)) {
    if (!isSameFile(state.document.path, target)) {
      m_context.prompter.message(target + QStringLiteral(" existe déjà !"));
      return false;
    }
    m_context.prompter.message(kSelfMove);
  } else if (Result r = MoveDocument(state.document.path, target); !r) {
    m_context.prompter.message(kRangerError + r.error());
    return false;
  }
  const QDateTime now = m_context.clock.now();
  SetFileTimes(state.target.folder, now, now, now);
  afterFiling();
  return true;
}

void FilingController::afterFiling() {
  AppState& state = m_context.state;
  if (!m_hooks.openFolderAtEnd || m_hooks.openFolderAtEnd()) {
    if (m_context.platform.windows)
      m_context.platform.windows->rememberOpenedFolder(state.target.folder);
    m_context.platform.shell->open(state.target.folder);
  }
  rebuildIndex();
}

void FilingController::rebuildIndex() {
  AppState& state = m_context.state;
  // The folder comes from the identity when none is set yet; building it
  // here also shows it in the status bar.
  if (state.target.folder.isEmpty())
    (void)m_identity.buildPatientFolder();
  IdentityFields fields;
  fields.surname = m_identity.surnameBox()->currentText();
  fields.firstName = m_identity.firstNameBox()->currentText();
  fields.dateText = m_identity.birthDateField()->fieldText();
  const IndexSaveOutcome outcome = ::SavePatientIndex(state, fields, m_context.clock);
  if (m_hooks.setDocumentCaption)
    m_hooks.setDocumentCaption(outcome.caption);
  if (!outcome.status)
    m_context.prompter.message(outcome.status.error());
}
