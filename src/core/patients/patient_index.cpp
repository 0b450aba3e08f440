/*
 * Reads and writes a patient folder's "_INDEX.INI". SavePatientIndex settles the target folder,
 * derives the identity from the folder's name and hands a dated entry to WriteIndexEntry.
 * WriteIndexEntry checks the folder, holds the index lock for the rest of the write, clears old
 * leftovers, reads the index, changes its keys and stores it. WritePatientIndex is the plain
 * immediate form of WriteIndexEntry. When `seen` is given, the raw index bytes are captured just
 * before the read and just after the store.
 */
#include "core/patients/patient_index.h"

#include "core/files/leftovers.h"
#include "core/patients/index_lock.h"
#include "core/patients/patient_folder.h"
#include "core/patients/patient_identity.h"
#include "core/settings/ini_storage.h"
#include "core/settings/ini_text.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kIdentite = QStringLiteral("IDENTITE");
const QString kFichier = QStringLiteral("FICHIER");
const QString kDocuments = QStringLiteral("DOCUMENTS");
const QString kStampFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");

QString stamp(const QDateTime& at) {
  return at.toString(kStampFormat);
}

QString dayKey(const QDateTime& at) {
  return at.date().toString(QStringLiteral("dd/MM/yyyy"));
}

void setAllKeys(IniText& ini, const DatedIndexEntry& dated) {
  const IndexEntry& entry = dated.entry;
  ini.setValue(kIdentite, QStringLiteral("NOM"), entry.identity.surname);
  ini.setValue(kIdentite, QStringLiteral("PRENOM"), entry.identity.firstName);
  const QDate born = ParseFieldDate(entry.identity.dateText);
  // A date on or before 31/12/1899, or no valid date, writes nothing, so the index keeps whatever
  // DATE_NAISS it holds.
  if (born.isValid() && born > QDate(1899, 12, 31))
    ini.setValue(kIdentite, QStringLiteral("DATE_NAISS"),
                 born.toString(QStringLiteral("dd/MM/yyyy")));
  // The creation stamp is set only when the index has none, while DATE_MODIF changes on every full
  // write.
  if (ini.value(kFichier, QStringLiteral("DATE_CREATION")).isEmpty())
    ini.setValue(kFichier, QStringLiteral("DATE_CREATION"), stamp(dated.at));
  ini.setValue(kFichier, QStringLiteral("DATE_MODIF"), stamp(dated.at));
  ini.setValue(kFichier, QStringLiteral("CHEMIN"), dated.folder);
  ini.setValue(kDocuments, QStringLiteral("TYPE_DERNIER"), entry.prefix);
  // LISTE_PREFIXES is emptied on every full write.
  ini.setValue(kDocuments, QStringLiteral("LISTE_PREFIXES"), QString());
  // There is one key per day, so a second document on the same day replaces the name recorded by
  // the first.
  ini.setValue(kDocuments, dayKey(dated.at), entry.documentName);
}

// Whether the index was written after the entry's time.
bool writtenSince(const IniText& ini, const QDateTime& at) {
  const QDateTime modified =
      QDateTime::fromString(ini.value(kFichier, QStringLiteral("DATE_MODIF")), kStampFormat);
  // A missing or unparseable DATE_MODIF counts as not written since, which leads to a full write.
  return modified.isValid() && modified > at;
}

QString missingFolderText(const QString& folder) {
  return QStringLiteral("CREATION DE L'INDEX IMPOSSIBLE\r\r"
                        "Le dossier =>\"%1\" n'existe pas !!!\r\r"
                        "Vérifiez le nom et le prénom")
      .arg(folder);
}

} // namespace

QString PatientIndexPath(const QString& patientFolder) {
  return patientFolder + QStringLiteral("/_INDEX.INI");
}

QString PatientIndexLockPath(const QString& patientFolder) {
  return IndexLock::lockPath(patientFolder);
}

IndexSnapshot ReadIndexSnapshot(const QString& patientFolder) {
  IndexSnapshot snapshot;
  QFile file(PatientIndexPath(patientFolder));
  snapshot.exists = file.exists();
  if (!snapshot.exists)
    return snapshot;
  snapshot.readable = file.open(QIODevice::ReadOnly);
  if (snapshot.readable)
    snapshot.bytes = file.readAll();
  // readable ends false when the file cannot be opened or a read error was recorded, even if some
  // bytes were read.
  snapshot.readable = snapshot.readable && file.error() == QFileDevice::NoError;
  return snapshot;
}

IndexSaveOutcome WriteIndexEntry(const DatedIndexEntry& dated, IndexWriteMode mode, int lockWaitMs,
                                 IndexSaveBytes* seen) {
  IndexSaveOutcome out;
  out.entry = dated;
  out.caption = dated.folder;
  out.dateText = dated.entry.identity.dateText;
  // A missing folder is reported before any lock is tried, and folderMissing lets the caller tell
  // this case apart.
  if (!QFileInfo(dated.folder).isDir()) {
    out.folderMissing = true;
    out.status = Result::failure(missingFolderText(dated.folder));
    return out;
  }

  const QString index = PatientIndexPath(dated.folder);
  IndexLock lock(dated.folder);
  // A negative wait means the lock's default wait. Zero or a positive value is passed on as it is.
  if (!lock.acquire(lockWaitMs < 0 ? IndexLock::DefaultWaitMs : lockWaitMs)) {
    out.lockBusy = true;
    out.status = Result::failure(
        QStringLiteral("L'index « %1 » est en cours d'écriture sur un autre poste.").arg(index));
    return out;
  }
  // The folder is ours for a moment: what a crash of a save left here goes.
  RemoveOwnLeftovers(dated.folder, LeftoverCutoff());

  if (seen)
    seen->before = ReadIndexSnapshot(dated.folder);
  const IniFileText read = IniReadFile(index);
  // An unreadable index stops the save before IniStoreText, so an index that exists is never
  // replaced by one rebuilt from nothing.
  if (read.state == IniFileText::State::Unreadable) {
    out.status = Result::failure(IniUnreadableMessage(index, read.error));
    return out;
  }
  IniText ini(read.text);
  // In Late mode, an index modified after the entry's time keeps its identity and stamps. Only the
  // entry's day key is added, and only when missing. Example: entry at 10:00 and DATE_MODIF 10:05
  // touches only DOCUMENTS for that day.
  if (mode == IndexWriteMode::Late && writtenSince(ini, dated.at)) {
    // When the day's key is already there, nothing is stored and out keeps the status it was built
    // with.
    if (ini.contains(kDocuments, dayKey(dated.at)))
      return out;
    ini.setValue(kDocuments, dayKey(dated.at), dated.entry.documentName);
  } else {
    setAllKeys(ini, dated);
  }
  out.status = IniStoreText(index, ini.text(), LinkPolicy::Refuse);
  if (seen)
    seen->after = ReadIndexSnapshot(dated.folder);
  return out;
}

Result WritePatientIndex(const QString& patientFolder, const IndexEntry& entry,
                         const QDateTime& now, IndexSaveBytes* seen) {
  // The entry is written at once, with the lock's default wait.
  return WriteIndexEntry({patientFolder, entry, now}, IndexWriteMode::Now, -1, seen).status;
}

IndexSaveOutcome SavePatientIndex(AppState& state, const IdentityFields& fields,
                                  const Clock& clock) {
  QString dateText = fields.dateText;
  // With no target chosen, the folder is built from the fields and the target is pointed at it. A
  // refused name returns before anything is written. With a target already set, the typed date is
  // passed back unchanged.
  if (state.target.isEmpty()) {
    const PatientFolderNaming naming =
        BuildPatientFolder(fields.surname, fields.firstName, fields.dateText, state.folders.data);
    dateText = naming.dateText;
    if (!naming.status) {
      IndexSaveOutcome out;
      out.dateText = dateText;
      out.status = naming.status;
      return out;
    }
    state.target.pointAt(state.folders.data, naming.folderName);
  }
  // The index describes the folder's patient: the identity is read from the
  // folder's name, whatever the fields hold.
  const IdentityFields identity = IndexIdentityOfFolder(state.target.folderName(), fields);
  IndexSaveOutcome out = WriteIndexEntry(
      {state.target.folder(), IndexEntry{identity, state.document.prefix, state.document.newName},
       clock.now()},
      IndexWriteMode::Now);
  // The caller shows the date text from the fields, rewritten when the folder was built here, not
  // the identity's date that WriteIndexEntry stored in out.
  out.dateText = dateText;
  return out;
}
