#include "core/patients/patient_index.h"

#include "core/files/leftovers.h"
#include "core/patients/index_lock.h"
#include "core/patients/patient_folder.h"
#include "core/settings/ini_storage.h"
#include "core/settings/ini_text.h"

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

void setAllKeys(IniText& ini, const IndexEntry& entry) {
  ini.setValue(kIdentite, QStringLiteral("NOM"), entry.fields.surname);
  ini.setValue(kIdentite, QStringLiteral("PRENOM"), entry.fields.firstName);
  const QDate born = ParseFieldDate(entry.fields.dateText);
  if (born.isValid() && born > QDate(1899, 12, 31))
    ini.setValue(kIdentite, QStringLiteral("DATE_NAISS"),
                 born.toString(QStringLiteral("dd/MM/yyyy")));
  if (ini.value(kFichier, QStringLiteral("DATE_CREATION")).isEmpty())
    ini.setValue(kFichier, QStringLiteral("DATE_CREATION"), stamp(entry.at));
  ini.setValue(kFichier, QStringLiteral("DATE_MODIF"), stamp(entry.at));
  ini.setValue(kFichier, QStringLiteral("CHEMIN"), entry.folder);
  ini.setValue(kDocuments, QStringLiteral("TYPE_DERNIER"), entry.prefix);
  ini.setValue(kDocuments, QStringLiteral("LISTE_PREFIXES"), QString());
  ini.setValue(kDocuments, dayKey(entry.at), entry.newName);
}

// Whether the index was written after the entry's time.
bool writtenSince(const IniText& ini, const QDateTime& at) {
  const QDateTime modified =
      QDateTime::fromString(ini.value(kFichier, QStringLiteral("DATE_MODIF")), kStampFormat);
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

IndexSaveOutcome WriteIndexEntry(const IndexEntry& entry, IndexWriteMode mode, int lockWaitMs) {
  IndexSaveOutcome out;
  out.entry = entry;
  out.caption = entry.folder;
  out.dateText = entry.fields.dateText;
  if (!QFileInfo(entry.folder).isDir()) {
    out.folderMissing = true;
    out.status = Result::failure(missingFolderText(entry.folder));
    return out;
  }

  const QString index = PatientIndexPath(entry.folder);
  IndexLock lock(entry.folder);
  if (!lock.acquire(lockWaitMs < 0 ? IndexLock::DefaultWaitMs : lockWaitMs)) {
    out.lockBusy = true;
    out.status = Result::failure(
        QStringLiteral("L'index « %1 » est en cours d'écriture sur un autre poste.").arg(index));
    return out;
  }
  // The folder is ours for a moment: what a crash of a save left here goes.
  RemoveOwnLeftovers(entry.folder, LeftoverCutoff());

  const IniFileText read = IniReadFile(index);
  if (read.state == IniFileText::State::Unreadable) {
    out.status = Result::failure(IniUnreadableMessage(index, read.error));
    return out;
  }
  IniText ini(read.text);
  if (mode == IndexWriteMode::Late && writtenSince(ini, entry.at)) {
    if (ini.contains(kDocuments, dayKey(entry.at)))
      return out;
    ini.setValue(kDocuments, dayKey(entry.at), entry.newName);
  } else {
    setAllKeys(ini, entry);
  }
  out.status = IniStoreText(index, ini.text(), LinkPolicy::Refuse);
  return out;
}

IndexSaveOutcome SavePatientIndex(AppState& state, const IdentityFields& fields,
                                  const Clock& clock) {
  if (state.target.folder.isEmpty()) {
    const PatientFolderNaming naming =
        BuildPatientFolder(fields.surname, fields.firstName, fields.dateText, state.folders.data);
    if (!naming.status) {
      IndexSaveOutcome out;
      out.dateText = naming.dateText;
      out.status = naming.status;
      return out;
    }
    state.target.folderName = naming.folderName;
    state.target.folder = naming.folder;
    IndexSaveOutcome out =
        SavePatientIndex(state, {fields.surname, fields.firstName, naming.dateText}, clock);
    out.dateText = naming.dateText;
    return out;
  }
  IndexEntry entry;
  entry.folder = state.target.folder;
  entry.fields = fields;
  entry.prefix = state.document.prefix;
  entry.newName = state.document.newName;
  entry.at = clock.now();
  return WriteIndexEntry(entry, IndexWriteMode::Now);
}
