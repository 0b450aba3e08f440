#include "core/patients/patient_index.h"

#include "core/patients/patient_folder.h"
#include "core/patients/patient_identity.h"
#include "core/settings/settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {

// Long enough for a save over a slow share, short enough that a workstation
// that crashed while saving does not block the folder for long.
constexpr int kStaleLockMs = 30000;
constexpr int kLockWaitMs = 10000;

const QString kIdentite = QStringLiteral("IDENTITE");
const QString kFichier = QStringLiteral("FICHIER");
const QString kDocuments = QStringLiteral("DOCUMENTS");

QString stamp(const QDateTime& at) {
  return at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

Result writeKeys(const QString& folder, const QString& index, const IndexEntry& entry,
                 const QDateTime& now) {
  const IdentityFields& fields = entry.identity;
  Result r = IniWriteString(kIdentite, QStringLiteral("NOM"), fields.surname, index);
  if (!r)
    return r;
  r = IniWriteString(kIdentite, QStringLiteral("PRENOM"), fields.firstName, index);
  if (!r)
    return r;
  const QDate born = ParseFieldDate(fields.dateText);
  if (born.isValid() && born > QDate(1899, 12, 31)) {
    r = IniWriteDate(kIdentite, QStringLiteral("DATE_NAISS"), born, index);
    if (!r)
      return r;
  }
  if (IniReadString(kFichier, QStringLiteral("DATE_CREATION"), QString(), index).isEmpty()) {
    r = IniWriteString(kFichier, QStringLiteral("DATE_CREATION"), stamp(now), index);
    if (!r)
      return r;
  }
  r = IniWriteString(kFichier, QStringLiteral("DATE_MODIF"), stamp(now), index);
  if (!r)
    return r;
  r = IniWriteString(kFichier, QStringLiteral("CHEMIN"), folder, index);
  if (!r)
    return r;
  r = IniWriteString(kDocuments, QStringLiteral("TYPE_DERNIER"), entry.prefix, index);
  if (!r)
    return r;
  r = IniWriteString(kDocuments, QStringLiteral("LISTE_PREFIXES"), QString(), index);
  if (!r)
    return r;
  return IniWriteString(kDocuments, now.date().toString(QStringLiteral("dd/MM/yyyy")),
                        entry.documentName, index);
}

} // namespace

QString PatientIndexPath(const QString& patientFolder) {
  return patientFolder + QStringLiteral("/_INDEX.INI");
}

QString PatientIndexLockPath(const QString& patientFolder) {
  return patientFolder + QStringLiteral("/.quorvane-index.lock");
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
  snapshot.readable = snapshot.readable && file.error() == QFileDevice::NoError;
  return snapshot;
}

Result WritePatientIndex(const QString& patientFolder, const IndexEntry& entry,
                         const QDateTime& now, IndexSaveBytes* seen) {
  if (!QFileInfo(patientFolder).isDir())
    return Result::failure(QStringLiteral("CREATION DE L'INDEX IMPOSSIBLE\r\r"
                                          "Le dossier =>\"%1\" n'existe pas !!!\r\r"
                                          "Vérifiez le nom et le prénom")
                               .arg(patientFolder));

  const QString index = PatientIndexPath(patientFolder);
  QLockFile lock(PatientIndexLockPath(patientFolder));
  lock.setStaleLockTime(kStaleLockMs);
  if (!lock.tryLock(kLockWaitMs) && lock.error() == QLockFile::LockFailedError)
    return Result::failure(
        QStringLiteral("L'index « %1 » est en cours d'écriture sur un autre poste.\r"
                       "Réessayez dans un instant.")
            .arg(index));
  // A lock that cannot even be created (a read-only folder) is no reason to
  // give up: the first key write then reports what is wrong.
  if (seen)
    seen->before = ReadIndexSnapshot(patientFolder);
  Result written = writeKeys(patientFolder, index, entry, now);
  if (seen)
    seen->after = ReadIndexSnapshot(patientFolder);
  return written;
}

IndexSaveOutcome SavePatientIndex(AppState& state, const IdentityFields& fields,
                                  const Clock& clock) {
  IndexSaveOutcome out;
  out.dateText = fields.dateText;
  if (state.target.isEmpty()) {
    const PatientFolderNaming naming =
        BuildPatientFolder(fields.surname, fields.firstName, fields.dateText, state.folders.data);
    out.dateText = naming.dateText;
    if (!naming.status) {
      out.status = naming.status;
      return out;
    }
    state.target.pointAt(state.folders.data, naming.folderName);
  }
  const QString& folder = state.target.folder();
  out.caption = folder;
  out.folderMissing = !QFileInfo(folder).isDir();
  // The index describes the folder's patient: the identity is read from the
  // folder's name, whatever the fields hold.
  const IdentityFields identity = IndexIdentityOfFolder(state.target.folderName(), fields);
  out.status = WritePatientIndex(
      folder, IndexEntry{identity, state.document.prefix, state.document.newName}, clock.now());
  return out;
}
