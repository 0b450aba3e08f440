#include "core/filing/file_document.h"

#include "core/filing/file_naming.h"
#include "core/filing/file_operations.h"
#include "core/filing/filing_target_checks.h"
#include "core/patients/patient_folder.h"
#include "core/patients/pending_index_entries.h"

#include <QFileInfo>

namespace {

const QString kNotFiled = QStringLiteral("Le document n'a pas été classé : ");

FilingOutcome stop(FilingOutcome out, FilingStatus status, const QString& message) {
  out.status = status;
  out.messages << message;
  return out;
}

// Whether the target is the very document being filed (dropped from the
// patient folder itself), rather than another document of the same name.
bool isSameFile(const QString& document, const QString& target) {
  const QString a = QFileInfo(document).canonicalFilePath();
  return !a.isEmpty() && a == QFileInfo(target).canonicalFilePath();
}

// The name the document gets: the pointed way cleans it first. The cleaning
// can leave nothing of a name ("TEMP"), which the check then refuses.
QString finalName(const FilingRequest& request) {
  return request.way == FilingWay::IntoPointedFolder ? CleanFileName(request.fileName)
                                                     : request.fileName;
}

} // namespace

FilingOutcome FileDocument(const FilingRequest& request, const Clock& clock) {
  FilingOutcome out;
  const bool pasted = request.source == DocumentSource::PastedText;
  // Taken before anything moves, to be compared with what arrives.
  const qint64 sourceSize = pasted ? 0 : FileSizeOf(request.documentPath);

  out.fileName = finalName(request);
  if (Result r = CheckFileName(out.fileName); !r)
    return stop(out, FilingStatus::Refused, r.error());
  if (request.patientFolder.isEmpty())
    return stop(out, FilingStatus::Refused,
                kNotFiled + QStringLiteral("aucun dossier patient n'est désigné."));
  if (pasted && request.pastedRtf.isEmpty())
    return stop(out, FilingStatus::Refused,
                kNotFiled + QStringLiteral("aucun texte à enregistrer."));
  if (Result r = CheckFilingTarget(request.dataFolder, request.dataIdentity, request.patientFolder,
                                   out.fileName);
      !r)
    return stop(out, FilingStatus::Refused, r.error());

  // The folder built from the identity is made when missing. When that
  // fails the user is told, and the filing below says what became of the
  // document.
  if (request.way == FilingWay::IntoIdentityFolder)
    if (Result made = CreatePatientFolder(request.patientFolder); !made)
      out.messages << made.error();

  const QString target = TargetPath(request.patientFolder, out.fileName);
  if (QFileInfo::exists(target)) {
    // Another document already has this name: nothing is moved and nothing
    // is recorded, so the secretary is not told a document was filed that
    // was not.
    if (pasted || !isSameFile(request.documentPath, target))
      return stop(out, FilingStatus::TargetExists, target + QStringLiteral(" existe déjà !"));
    out.status = FilingStatus::SameFile;
    out.messages << QStringLiteral("Vous ne pouvez déplacer un fichier sur lui-même");
  } else {
    // Neither writes over a file that appears meanwhile under the same name,
    // and a document that fails to arrive stays where it was.
    const Result placed = pasted ? WriteNewDocument(target, request.pastedRtf)
                                 : MoveDocument(request.documentPath, target);
    if (!placed)
      return stop(out, FilingStatus::MoveFailed, kNotFiled + placed.error());
    out.status = FilingStatus::Filed;
  }
  out.filedPath = target;

  const QDateTime now = clock.now();
  if (request.way == FilingWay::IntoPointedFolder) {
    // Sizes are compared on their low 32 bits, as the index's readers expect.
    if (!pasted && quint32(FileSizeOf(target)) != quint32(sourceSize))
      out.messages << QStringLiteral("Attention le fichier déplacé n'a plus la bonne taille!!!");
    SetLastWriteTime(target, now);
  }

  const IndexSaveOutcome index = WriteIndexEntry(
      {request.patientFolder, IndexEntry{request.identity, request.prefix, out.fileName}, now},
      IndexWriteMode::Now);
  out.index = index.status;
  if (!out.index) {
    // The document is in its folder: its entry must not be lost with the
    // failed write. It is kept and written as soon as the index lets it.
    const Result kept = PendingIndexEntries(request.settingsFile).add(index.entry);
    out.indexEntryKept = kept.ok();
    out.messages << PendingEntryMessage(index, kept);
  }
  // Last, so that writing the index does not move the folder's times on.
  SetFileTimes(request.patientFolder, now, now, now);
  return out;
}
