#include "core/filing/undo_filing.h"

#include "core/files/file_operations.h"
#include "core/filing/file_document.h"
#include "core/patients/index_lock.h"
#include "core/settings/ini_text.h"
#include "core/settings/settings_file.h"
#include "core/system/system_files.h"
#include "core/text/windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// As long as a save of the index may take over a slow share; an undo waits
// a moment at most before saying that another desk is writing.
constexpr int kLockWaitMs = 2000;

const QString kDocuments = QStringLiteral("DOCUMENTS");

UndoOutcome refuse(const QString& why) {
  UndoOutcome out;
  out.status = Result::failure(why + QStringLiteral("\r") + QString::fromUtf16(kNothingChanged));
  return out;
}

QString dayKey(const JournalFiling& f) {
  return f.at.date().toString(QStringLiteral("dd/MM/yyyy"));
}

bool pathTaken(const QString& path) {
  return SystemFiles::StatusOf(path, SystemFiles::Links::Keep).kind != SystemFiles::Kind::Missing;
}

// Another name the document may have been given by hand in its folder: a
// file of the same size and bytes.
QString renamedTo(const JournalFiling& f) {
  const QFileInfoList files = QDir(f.folder).entryInfoList(QDir::Files | QDir::Hidden);
  for (const QFileInfo& info : files) {
    if (info.size() != f.filed.size)
      continue;
    if (FingerprintOf(info.absoluteFilePath()) == f.filed)
      return info.fileName();
  }
  return QString();
}

// What the index step does: give the index its bytes from before the
// filing, or take out only this filing's entry.
enum class IndexPlan { Whole, EntryOnly };

IndexPlan planIndex(const JournalFiling& f, const IndexSnapshot& current) {
  const bool untouched = current.exists && current.readable &&
                         Sha256Hex(current.bytes) == f.indexAfterSha256 && f.indexBefore.readable;
  return untouched ? IndexPlan::Whole : IndexPlan::EntryOnly;
}

Result restoreIndex(const JournalFiling& f, IndexPlan plan, QStringList* notes) {
  const QString index = PatientIndexPath(f.folder);
  if (plan == IndexPlan::Whole) {
    if (f.indexBefore.exists)
      return ReplaceFileContent(index, f.indexBefore.bytes);
    if (QFile::exists(index) && !QFile::remove(index))
      return Result::failure(QStringLiteral("L'index « %1 » n'a pas pu être retiré.").arg(index));
    return Result::success();
  }
  // Another filing changed the index since: its own keys stay. Only the
  // day's entry goes back to what it held before this filing, and only
  // while it still names this filing's document.
  const QString key = dayKey(f);
  if (IniReadString(kDocuments, key, QString(), index) != f.fileName) {
    notes->append(QStringLiteral("L'index du dossier ne mentionnait plus ce document : il est "
                                 "laissé tel quel."));
    return Result::success();
  }
  notes->append(QStringLiteral("L'index a été modifié depuis ce classement : seule l'entrée de ce "
                               "document en a été retirée."));
  if (f.indexBefore.exists && f.indexBefore.readable) {
    const IniText before(DecodeTextFile(f.indexBefore.bytes));
    if (before.contains(kDocuments, key))
      return IniWriteString(kDocuments, key, before.value(kDocuments, key), index);
  }
  return IniDeleteKey(kDocuments, key, index);
}

// The folder as an undo leaves it: removed when this filing made it and it
// holds nothing else, else given back its modification time when the index
// is back as it was.
void settleFolder(const JournalFiling& f, IndexPlan plan, QStringList* notes) {
  if (f.folderCreated) {
    if (SystemFiles::RemoveEmptyFolder(f.folder) == 0)
      notes->append(QStringLiteral("Le dossier « %1 », créé par ce classement, a été retiré.")
                        .arg(f.patient()));
    else if (QFileInfo(f.folder).isDir())
      notes->append(QStringLiteral("Le dossier « %1 », créé par ce classement, est conservé : il "
                                   "contient d'autres fichiers.")
                        .arg(f.patient()));
    return;
  }
  if (plan == IndexPlan::Whole && f.folderModified.isValid())
    SetModificationTime(f.folder, f.folderModified);
}

// The folder's index lock, held across the document's move and the index's
// change so that no other desk's save falls between them. A leftover lock is
// cleared as for a filing (IndexLock).
class FolderLock {
public:
  explicit FolderLock(const QString& folder) : m_lock(folder) {}
  // False only when another holder keeps it; a folder where no lock can be
  // made (read-only) lets the write itself say why.
  bool acquire() { return m_lock.acquire(kLockWaitMs); }
  void release() { m_lock.release(); }

private:
  IndexLock m_lock;
};

QString busyIndex(const QString& folder) {
  return QStringLiteral("L'index « %1 » est en cours d'écriture sur un autre poste : réessayez "
                        "dans un instant.")
      .arg(PatientIndexPath(folder));
}

} // namespace

bool LastUndoableFiling(const FilingJournal& journal, const QDate& day, JournalFiling* filing) {
  const QList<JournalFiling> today = journal.filingsOfDay(day);
  for (qsizetype i = today.size() - 1; i >= 0; --i) {
    if (today[i].undoable()) {
      if (filing)
        *filing = today[i];
      return true;
    }
  }
  return false;
}

Result FinishUndoneIndexAndFolder(const JournalFiling& f, QStringList* notes) {
  FolderLock lock(f.folder);
  if (QFileInfo(f.folder).isDir() && !lock.acquire())
    return Result::failure(busyIndex(f.folder));
  const IndexSnapshot current = ReadIndexSnapshot(f.folder);
  if (current.exists && !current.readable)
    return Result::failure(
        QStringLiteral("L'index « %1 » n'a pas pu être lu.").arg(PatientIndexPath(f.folder)));
  const IndexPlan plan = planIndex(f, current);
  if (QFileInfo(f.folder).isDir())
    if (Result r = restoreIndex(f, plan, notes); !r)
      return r;
  lock.release();
  settleFolder(f, plan, notes);
  return Result::success();
}

UndoOutcome UndoFiling(const JournalFiling& listed, FilingJournal& journal, const Clock& clock,
                       const UndoStepHook& hook) {
  auto step = [&hook](UndoStep s) {
    if (hook)
      hook(s);
  };
  JournalFiling f;
  if (!journal.find(listed.id, listed.at.date(), &f))
    return refuse(QStringLiteral("Ce classement n'est pas dans le journal de ce poste."));
  switch (f.state) {
  case JournalFiling::State::Filed:
    break;
  case JournalFiling::State::Undone:
    return refuse(QStringLiteral("Le classement de « %1 » a déjà été annulé.").arg(f.fileName));
  case JournalFiling::State::Failed:
  case JournalFiling::State::RolledBack:
    return refuse(
        QStringLiteral("Le classement de « %1 » n'a pas abouti : il n'y a rien à annuler.")
            .arg(f.fileName));
  case JournalFiling::State::Started:
  case JournalFiling::State::UndoStarted:
    return refuse(QStringLiteral("Le classement de « %1 » a été interrompu : il sera terminé ou "
                                 "défait au prochain démarrage.")
                      .arg(f.fileName));
  }

  const bool pasted = f.source == DocumentSource::PastedText;
  const bool moveBack = !pasted && !f.sameFile;
  const QString target = f.target();

  // The document must be the very one filed, where it was filed.
  const FileFingerprint now = FingerprintOf(target);
  if (!now.exists) {
    QString why = QStringLiteral("« %1 » n'est plus dans le dossier « %2 » : il a été renommé, "
                                 "déplacé ou supprimé depuis son classement.")
                      .arg(f.fileName, f.patient());
    if (const QString other = renamedTo(f); !other.isEmpty())
      why += QStringLiteral("\rIl s'appelle maintenant « %1 ».").arg(other);
    return refuse(why);
  }
  if (now != f.filed)
    return refuse(QStringLiteral("« %1 » a été modifié depuis son classement dans « %2 ».")
                      .arg(f.fileName, f.patient()));
  if (moveBack) {
    if (pathTaken(f.origin))
      return refuse(
          QStringLiteral("Un fichier « %1 » existe de nouveau à l'emplacement d'origine : "
                         "le document n'est pas remis par-dessus.")
              .arg(f.origin));
    const QString originFolder = QFileInfo(f.origin).absolutePath();
    if (!QFileInfo(originFolder).isDir())
      return refuse(QStringLiteral("Le dossier d'origine « %1 » n'existe plus.").arg(originFolder));
  }

  FolderLock lock(f.folder);
  if (!lock.acquire())
    return refuse(busyIndex(f.folder));
  const IndexSnapshot current = ReadIndexSnapshot(f.folder);
  if (current.exists && !current.readable)
    return refuse(
        QStringLiteral("L'index « %1 » n'a pas pu être lu.").arg(PatientIndexPath(f.folder)));
  const IndexPlan plan = planIndex(f, current);

  if (Result r = journal.recordUndoStart(f, clock.now()); !r)
    return refuse(r.error());
  step(UndoStep::Journaled);
  // Given up with the document in the folder: the filing stands. A note's
  // copy goes only when the note is back in the folder.
  auto abandon = [&](const QString& why, bool noteInFolder = true) {
    (void)journal.recordUndoAbandoned(f, clock.now(), why);
    if (pasted && noteInFolder)
      journal.removeNote(f.id);
    return refuse(why);
  };

  UndoOutcome out;
  if (pasted) {
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
      return abandon(QStringLiteral("La note « %1 » n'a pas pu être lue.").arg(target));
    out.pastedNote = file.readAll();
    out.pastedAt = f.at;
    if (Result saved = journal.saveNote(f.id, out.pastedNote, nullptr); !saved)
      return abandon(saved.error());
    step(UndoStep::NoteSaved);
    if (!QFile::remove(target))
      return abandon(
          QStringLiteral("La note « %1 » n'a pas pu être retirée du dossier.").arg(target));
  } else if (moveBack) {
    if (Result moved = MoveDocument(target, f.origin, [&] { step(UndoStep::CopyPlaced); }); !moved)
      return abandon(moved.error());
  }
  // The pointed way dated the document at its filing: it gets its own time
  // back.
  if (!pasted && f.way == FilingWay::IntoPointedFolder)
    SetModificationTime(moveBack ? f.origin : target, f.originModified);
  step(UndoStep::DocumentBack);

  if (Result restored = restoreIndex(f, plan, &out.notes); !restored) {
    // The undo is all or nothing: the document goes back into the folder.
    QString why = QStringLiteral("L'index du dossier « %1 » n'a pas pu être rétabli : %2")
                      .arg(f.patient(), restored.error());
    if (pasted) {
      if (Result back = WriteNewDocument(target, out.pastedNote); !back)
        return abandon(
            why +
                QStringLiteral("\rLa note est conservée dans « %1 ».").arg(journal.notePath(f.id)),
            false);
    } else if (moveBack) {
      if (Result back = MoveDocument(f.origin, target); !back)
        return abandon(why + QStringLiteral("\rLe document est resté dans « %1 ».").arg(f.origin));
    }
    return abandon(why);
  }
  step(UndoStep::IndexRestored);
  lock.release();
  settleFolder(f, plan, &out.notes);

  out.summary = pasted ? QStringLiteral("La note « %1 » a été retirée du dossier « %2 » et revient "
                                        "dans la visionneuse.")
                             .arg(f.fileName, f.patient())
                : moveBack ? QStringLiteral("« %1 » a été retiré du dossier « %2 » et remis dans "
                                            "« %3 ».")
                                 .arg(f.fileName, f.patient(), f.origin)
                           : QStringLiteral("Le classement de « %1 » dans « %2 » a été annulé.")
                                 .arg(f.fileName, f.patient());
  if (Result r = journal.recordUndone(f, clock.now(), out.notes.join(QLatin1Char(' '))); !r)
    out.notes << r.error();
  if (pasted)
    journal.removeNote(f.id);
  return out;
}
