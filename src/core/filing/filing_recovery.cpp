/*
 * Finishes or takes back, at start, each filing or undo that the journal lists as begun but not
 * ended for the current month, judging from where the document is actually found.
 * RecoverInterruptedFilings sends each unfinished line to Recovery: a Started line goes to
 * filing(), any other state to undo(). Each of these records the outcome in the journal and adds
 * messages, recovered notes and touched folders to the one RecoveryReport they share. Afterwards
 * the note copies left in the journal's note folder are swept. Copies already handed back are
 * skipped, copies of filings that ended Filed are deleted, and the rest return to the viewer.
 */
#include "core/filing/filing_recovery.h"

#include "core/files/file_operations.h"
#include "core/filing/file_document.h"
#include "core/filing/undo_filing.h"
#include "core/settings/settings_file.h"
#include "core/system/system_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// Anything that is not Missing counts as taken, and the status is read with Links::Keep.
bool pathTaken(const QString& path) {
  return SystemFiles::StatusOf(path, SystemFiles::Links::Keep).kind != SystemFiles::Kind::Missing;
}

// A failed open gives an empty array with *ok false, and an empty file also gives an empty array
// but with *ok true, so callers test ok, not emptiness.
QByteArray readAll(const QString& path, bool* ok) {
  QFile file(path);
  *ok = file.open(QIODevice::ReadOnly);
  return *ok ? file.readAll() : QByteArray();
}

// The temporary copy a move from another disk or a note's write leaves
// beside its target when it is cut short: ".<name>.quorvane-XXXXXX".
void removePartialCopies(const JournalFiling& f) {
  // The file name is escaped so that dots or brackets in it match literally, and exactly six
  // letters or digits must follow the marker, so other hidden files beside the document are left
  // alone.
  const QRegularExpression own(QStringLiteral("^\\.%1\\.quorvane-[A-Za-z0-9]{6}$")
                                   .arg(QRegularExpression::escape(f.fileName)));
  // QDir::Hidden is needed because these copies start with a dot.
  const QFileInfoList files = QDir(f.folder).entryInfoList(QDir::Files | QDir::Hidden);
  for (const QFileInfo& info : files)
    if (own.match(info.fileName()).hasMatch())
      QFile::remove(info.absoluteFilePath());
}

class Recovery {
public:
  Recovery(FilingJournal& journal, const Clock& clock, RecoveryReport& report)
      : m_journal(journal), m_clock(clock), m_report(report) {}

  // Decides whether the interrupted filing had already placed the document, then finishes or rolls
  // back. A pasted note counts as placed when the target exists and either its note copy could not
  // be read or the target's bytes equal the copy. A sameFile filing never moves anything, so it
  // always counts as placed.
  void filing(JournalFiling f) {
    const QString target = f.target();
    const bool pasted = f.source == DocumentSource::PastedText;
    bool placed = false;
    QByteArray note;
    bool haveNote = false;
    if (pasted) {
      note = readAll(f.noteCopy, &haveNote);
      bool readTarget = false;
      // When the note copy is unreadable there is nothing to compare, so a target that merely
      // exists is taken as the placed note.
      placed = pathTaken(target) && (!haveNote || readAll(target, &readTarget) == note);
    } else if (f.sameFile) {
      placed = true;
    } else {
      const bool atTarget = pathTaken(target);
      const bool atOrigin = pathTaken(f.origin);
      if (atTarget && atOrigin) {
        // The copy from another disk was in place, the original not yet
        // removed: identical, the original goes; otherwise the file in the
        // folder is not this document.
        placed = FingerprintOf(target) == FingerprintOf(f.origin) && FingerprintOf(target).exists;
        // Returns before any journal record is made for this filing.
        if (placed && !QFile::remove(f.origin)) {
          m_report.messages << QStringLiteral("Le classement de « %1 » a été interrompu ; le "
                                              "document est dans « %2 » mais l'original « %3 » "
                                              "n'a pas pu être supprimé.")
                                   .arg(f.fileName, f.folder, f.origin);
          return;
        }
      } else if (atTarget) {
        // The target exists and the origin is gone, so the move had ended.
        placed = true;
      } else if (!atOrigin) {
        // The document is found nowhere, so the line is closed as Failed, without finishing or
        // rolling back.
        m_report.messages << QStringLiteral("Le classement de « %1 » a été interrompu et le "
                                            "document n'est ni dans « %2 » ni à « %3 ».")
                                 .arg(f.fileName, f.folder, f.origin);
        (void)m_journal.recordEnd(f, JournalFiling::State::Failed, m_clock.now(),
                                  QStringLiteral("document introuvable"));
        return;
      }
    }
    // The only case left unplaced for a moved document is origin present and target absent, and
    // that case rolls back.
    if (placed)
      finish(f);
    else
      rollBack(f, haveNote ? note : QByteArray());
  }

  // Here back means the document has left the folder. A note is back when its target is gone. For
  // a moved document: both present and identical means the folder copy is removed; otherwise the
  // document is back only if the origin exists. A target alone, or nothing at all, gives false.
  void undo(JournalFiling f) {
    const QString target = f.target();
    const bool pasted = f.source == DocumentSource::PastedText;
    bool back = false;
    if (pasted) {
      back = !pathTaken(target);
    } else if (f.sameFile) {
      back = true;
    } else {
      const bool atTarget = pathTaken(target);
      const bool atOrigin = pathTaken(f.origin);
      if (atTarget && atOrigin) {
        back = FingerprintOf(target) == FingerprintOf(f.origin) && FingerprintOf(target).exists;
        if (back && !QFile::remove(target)) {
          m_report.messages << QStringLiteral("L'annulation du classement de « %1 » a été "
                                              "interrompue ; « %2 » n'a pas pu être retiré.")
                                   .arg(f.fileName, target);
          return;
        }
      } else {
        back = atOrigin;
      }
    }
    // The undo is given up: the filing stands and the note copy is dropped.
    if (!back) {
      (void)m_journal.recordUndoAbandoned(f, m_clock.now(),
                                          QStringLiteral("interrompue, abandonnée au démarrage"));
      m_journal.removeNote(f.id);
      m_report.messages << QStringLiteral("L'annulation du classement de « %1 », interrompue, n'a "
                                          "pas eu lieu : le document reste classé dans « %2 ».")
                               .arg(f.fileName, f.patient());
      return;
    }
    // The pointed way had stamped the filing time on the file, so its own time goes back: on the
    // target when sameFile, else on the origin.
    if (!pasted && f.way == FilingWay::IntoPointedFolder)
      SetModificationTime(f.sameFile ? target : f.origin, f.originModified);
    QStringList notes;
    // On failure this returns without a journal record for the undo.
    if (Result r = FinishUndoneIndexAndFolder(f, &notes); !r) {
      m_report.messages << QStringLiteral("L'annulation du classement de « %1 » n'a pas pu être "
                                          "terminée : %2")
                               .arg(f.fileName, r.error());
      return;
    }
    m_report.folders << f.folder;
    // Prepended so the journal remark starts with the completion, followed by any index or folder
    // notes.
    notes.prepend(QStringLiteral("terminée au démarrage suivant."));
    (void)m_journal.recordUndone(f, m_clock.now(), notes.join(QLatin1Char(' ')));
    if (pasted) {
      bool ok = false;
      // The note comes back from the journal's copy, under the filing's id.
      const QByteArray note = readAll(m_journal.notePath(f.id), &ok);
      if (ok)
        m_report.notes << RecoveredNote{note, f.at, f.id};
    }
    m_report.messages << QStringLiteral("L'annulation du classement de « %1 », interrompue, a été "
                                        "terminée.")
                             .arg(f.fileName);
  }

private:
  // Completes a placed filing: target time, index entry, folder times, then the journal's Filed
  // record.
  void finish(JournalFiling& f) {
    const QString target = f.target();
    const QString index = PatientIndexPath(f.folder);
    if (f.way == FilingWay::IntoPointedFolder)
      SetLastWriteTime(target, f.at);
    // The index keys each day's document under a day/month/four-digit-year key in DOCUMENTS.
    const QString day = f.at.date().toString(QStringLiteral("dd/MM/yyyy"));
    // The entry already names this file, so the index was written before the stop; only its hash
    // is kept.
    if (IniReadString(QStringLiteral("DOCUMENTS"), day, QString(), index) == f.fileName) {
      // This hash lets a later undo tell whether the index changed since (planIndex compares it).
      f.indexAfterSha256 = Sha256Hex(ReadIndexSnapshot(f.folder).bytes);
    } else {
      IndexSaveBytes seen;
      const Result written =
          WritePatientIndex(f.folder, IndexEntry{f.identity, f.prefix, f.fileName}, f.at, &seen);
      // Returns before recordFiled.
      if (!written) {
        // Left as it is: the next start tries again.
        m_report.messages << QStringLiteral("Le classement de « %1 » a été interrompu ; le "
                                            "document est dans « %2 » mais son index n'a pas pu "
                                            "être complété : %3")
                                 .arg(f.fileName, f.patient(), written.error());
        return;
      }
      f.indexAfterSha256 = Sha256Hex(seen.after.bytes);
    }
    SetFileTimes(f.folder, f.at, f.at, f.at);
    // The fingerprint recorded here is what UndoFiling later compares to refuse a changed
    // document.
    f.filed = FingerprintOf(target);
    m_report.folders << f.folder;
    (void)m_journal.recordFiled(f, m_clock.now(), true);
    // The note copy goes only after the Filed record.
    if (f.source == DocumentSource::PastedText)
      QFile::remove(f.noteCopy);
    m_report.messages << QStringLiteral("Le classement de « %1 » dans « %2 », interrompu, a été "
                                        "terminé : le document est dans le dossier et dans son "
                                        "index.")
                             .arg(f.fileName, f.patient());
  }

  // Takes back what the filing began: hidden temporary copies, and the folder if the filing
  // created it.
  void rollBack(const JournalFiling& f, const QByteArray& note) {
    removePartialCopies(f);
    if (f.folderCreated)
      SystemFiles::RemoveEmptyFolder(f.folder);
    m_report.folders << f.folder;
    (void)m_journal.recordEnd(f, JournalFiling::State::RolledBack, m_clock.now(),
                              QStringLiteral("interrompu, défait au démarrage"));
    if (f.source == DocumentSource::PastedText) {
      if (!note.isEmpty()) {
        // The id is the copy's base name, the same form the later sweep collects in given, so the
        // note is not returned twice.
        m_report.notes << RecoveredNote{note, f.at, QFileInfo(f.noteCopy).completeBaseName()};
        m_report.messages << QStringLiteral("La note collée, dont le classement a été "
                                            "interrompu, n'a pas été classée : elle revient dans "
                                            "la visionneuse.");
      } else {
        m_report.messages << QStringLiteral("Une note collée n'a pas pu être classée avant "
                                            "l'arrêt du programme.");
      }
      return;
    }
    m_report.messages << QStringLiteral("Le classement de « %1 », interrompu, a été défait : le "
                                        "document est resté dans « %2 ».")
                             .arg(f.fileName, f.origin);
  }

  FilingJournal& m_journal;
  const Clock& m_clock;
  RecoveryReport& m_report;
};

} // namespace

RecoveryReport RecoverInterruptedFilings(FilingJournal& journal, const Clock& clock) {
  RecoveryReport report;
  Recovery recovery(journal, clock, report);
  const QDate month = clock.now().date();
  // Only the current month's unfinished lines are read.
  for (const JournalFiling& f : journal.unfinished(month)) {
    if (f.state == JournalFiling::State::Started)
      recovery.filing(f);
    else
      recovery.undo(f);
  }

  // Copies of pasted notes still kept: the program stopped before the
  // journal's line that names one, or between the end of a filing or undo
  // and the removal of its copy. A note already in its folder is dropped;
  // any other comes back to the viewer.
  QSet<QString> given;
  // Ids already returned by filing() or undo() are skipped below.
  for (const RecoveredNote& note : report.notes)
    given.insert(note.noteId);
  QSet<QString> filedCopies;
  // The previous month is read too, so a copy whose filing was recorded just before the month
  // changed is still recognised.
  for (const QDate& m : {month.addMonths(-1), month})
    for (const JournalFiling& f : journal.filingsOfMonth(m))
      if (f.state == JournalFiling::State::Filed && !f.noteCopy.isEmpty())
        filedCopies.insert(QFileInfo(f.noteCopy).completeBaseName());
  // The note folder is taken as the folder of a note path. Time sorting is newest first, and
  // Reversed makes it oldest first.
  const QFileInfoList copies =
      QDir(QFileInfo(journal.notePath(QStringLiteral("x"))).absolutePath())
          .entryInfoList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Time | QDir::Reversed);
  for (const QFileInfo& copy : copies) {
    const QString id = copy.completeBaseName();
    if (given.contains(id))
      continue;
    if (filedCopies.contains(id)) {
      journal.removeNote(id);
      continue;
    }
    bool ok = false;
    const QByteArray rtf = readAll(copy.absoluteFilePath(), &ok);
    // An unreadable copy stays on disk and is not reported.
    if (!ok)
      continue;
    // No journal line gives a paste time here, so the copy's modification time stands in for it.
    report.notes << RecoveredNote{rtf, copy.lastModified(), id};
    report.messages << QStringLiteral("Une note collée, que l'arrêt du programme a empêché de "
                                      "classer, revient dans la visionneuse.");
  }
  return report;
}
