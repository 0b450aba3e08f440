#include "core/filing/file_document.h"

#include "core/files/file_operations.h"
#include "core/filing/file_naming.h"
#include "core/filing/filing_target_checks.h"
#include "core/patients/patient_folder.h"
#include "core/patients/pending_index_entries.h"

#include <QFileInfo>
#include <QUuid>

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

FilingOutcome FileDocument(const FilingRequest& request, const Clock& clock, FilingJournal& journal,
                           const FilingStepHook& hook) {
  auto step = [&hook](FilingStep s) {
    if (hook)
      hook(s);
  };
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

  const QString target = TargetPath(request.patientFolder, out.fileName);
  const QFileInfo folderInfo(request.patientFolder);
  bool sameFile = false;
  if (QFileInfo::exists(target)) {
    // Another document already has this name: nothing is moved and nothing
    // is recorded, so the secretary is not told a document was filed that
    // was not.
    if (pasted || !isSameFile(request.documentPath, target))
      return stop(out, FilingStatus::TargetExists, target + QStringLiteral(" existe déjà !"));
    sameFile = true;
  }

  // The journal's line goes first: whatever happens from here on, the next
  // start knows what was under way, and an undo knows what to put back.
  const QDateTime now = clock.now();
  JournalFiling filing;
  filing.at = now;
  filing.way = request.way;
  filing.source = request.source;
  if (!pasted) {
    filing.origin = QFileInfo(request.documentPath).absoluteFilePath();
    filing.originModified = QFileInfo(request.documentPath).lastModified();
  }
  filing.folder = request.patientFolder;
  filing.folderCreated = !folderInfo.isDir();
  if (!filing.folderCreated)
    filing.folderModified = folderInfo.lastModified();
  filing.fileName = out.fileName;
  filing.sameFile = sameFile;
  filing.identity = request.identity;
  filing.prefix = request.prefix;
  filing.indexBefore = ReadIndexSnapshot(request.patientFolder);
  QString noteId;
  if (pasted) {
    // The note exists nowhere else but in the window: a copy is kept until
    // it is safe in the folder.
    noteId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (Result saved = journal.saveNote(noteId, request.pastedRtf, &filing.noteCopy); !saved)
      return stop(out, FilingStatus::Refused, kNotFiled + saved.error());
    step(FilingStep::NoteSaved);
  }
  if (Result journaled = journal.recordStart(filing); !journaled) {
    if (pasted)
      journal.removeNote(noteId);
    return stop(out, FilingStatus::Refused, kNotFiled + journaled.error());
  }
  out.journalId = filing.id;
  step(FilingStep::Journaled);

  // The folder built from the identity is made when missing. When that
  // fails the user is told, and the filing below says what became of the
  // document.
  if (request.way == FilingWay::IntoIdentityFolder) {
    if (Result made = CreatePatientFolder(request.patientFolder); !made)
      out.messages << made.error();
    else
      step(FilingStep::FolderMade);
  }

  if (sameFile) {
    out.status = FilingStatus::SameFile;
    out.messages << QStringLiteral("Vous ne pouvez déplacer un fichier sur lui-même");
  } else {
    // Neither writes over a file that appears meanwhile under the same name,
    // and a document that fails to arrive stays where it was.
    const Result placed =
        pasted ? WriteNewDocument(target, request.pastedRtf)
               : MoveDocument(request.documentPath, target, [&] { step(FilingStep::CopyPlaced); });
    if (!placed) {
      (void)journal.recordEnd(filing, JournalFiling::State::Failed, clock.now(), placed.error());
      if (pasted)
        journal.removeNote(noteId);
      return stop(out, FilingStatus::MoveFailed, kNotFiled + placed.error());
    }
    out.status = FilingStatus::Filed;
  }
  out.filedPath = target;
  step(FilingStep::Placed);

  if (request.way == FilingWay::IntoPointedFolder) {
    // Sizes are compared on their low 32 bits, as the index's readers expect.
    if (!pasted && quint32(FileSizeOf(target)) != quint32(sourceSize))
      out.messages << QStringLiteral("Attention le fichier déplacé n'a plus la bonne taille!!!");
    SetLastWriteTime(target, now);
  }

  IndexSaveBytes seen;
  const IndexSaveOutcome index = WriteIndexEntry(
      {request.patientFolder, IndexEntry{request.identity, request.prefix, out.fileName}, now},
      IndexWriteMode::Now, -1, &seen);
  out.index = index.status;
  if (!out.index) {
    // The document is in its folder: its entry must not be lost with the
    // failed write. It is kept and written as soon as the index lets it.
    const Result kept = PendingIndexEntries(request.settingsFile).add(index.entry);
    out.indexEntryKept = kept.ok();
    out.messages << PendingEntryMessage(index, kept);
  } else {
    step(FilingStep::IndexWritten);
  }
  // Last, so that writing the index does not move the folder's times on.
  SetFileTimes(request.patientFolder, now, now, now);
  step(FilingStep::TimesSet);

  // What an undo checks: the document as it lies now, the index as this
  // filing left it and as the save itself found it.
  filing.filed = FingerprintOf(target);
  bool indexBeforeChanged = false;
  if (out.index) {
    indexBeforeChanged = seen.before.exists != filing.indexBefore.exists ||
                         seen.before.bytes != filing.indexBefore.bytes;
    filing.indexBefore = seen.before;
    filing.indexAfterSha256 = Sha256Hex(seen.after.bytes);
  } else {
    filing.indexAfterSha256 = Sha256Hex(ReadIndexSnapshot(request.patientFolder).bytes);
  }
  const Result recorded = journal.recordFiled(filing, clock.now(), false, indexBeforeChanged);
  if (pasted)
    journal.removeNote(noteId);
  if (!recorded)
    out.messages << QStringLiteral("Le document est classé, mais ce classement ne pourra pas "
                                   "être annulé : ") +
                        recorded.error();
  else
    step(FilingStep::Recorded);
  return out;
}
