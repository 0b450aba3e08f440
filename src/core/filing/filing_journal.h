#pragma once

#include "core/common/result.h"
#include "core/patients/patient_index.h"
#include "core/state/app_state.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

enum class FilingWay;

// The desk that files: this machine and the user logged in. Each desk keeps
// its own journal, so two desks sharing one settings folder never write the
// same file.
struct JournalDesk {
  QString host;
  QString user;

  static JournalDesk current();
};

// A file's size and the SHA-256 of its bytes, to tell later whether it is
// still the very document that was filed.
struct FileFingerprint {
  bool exists = false;
  qint64 size = 0;
  QByteArray sha256; // hex

  bool operator==(const FileFingerprint& other) const {
    return exists == other.exists && size == other.size && sha256 == other.sha256;
  }
  bool operator!=(const FileFingerprint& other) const { return !(*this == other); }
};
FileFingerprint FingerprintOf(const QString& path);
QByteArray Sha256Hex(const QByteArray& bytes);

// One filing as the journal knows it, gathered from its lines.
struct JournalFiling {
  enum class State {
    Started,     // the line before the move is there, nothing after it
    Filed,       // the document is in the folder and its index written
    Failed,      // the filing stopped with the document where it was
    RolledBack,  // interrupted, then put back as before at a start
    UndoStarted, // an undo began and did not end
    Undone,      // the filing was taken back
  };

  // Written before anything moves.
  QString id;
  QDateTime at; // when the filing started
  JournalDesk desk;
  FilingWay way{};
  DocumentSource source = DocumentSource::DroppedFile;
  QString origin;             // the dropped document's path; empty for a pasted note
  QDateTime originModified;   // its modification time before the filing
  QString folder;             // the patient folder
  bool folderCreated = false; // the folder did not exist: this filing makes it
  QDateTime folderModified;   // the folder's modification time before, when it existed
  QString fileName;           // the name the document gets in the folder
  bool sameFile = false;      // the document was already in the folder under that name
  IdentityFields identity;
  QString prefix;
  IndexSnapshot indexBefore; // the index before the filing
  QString noteCopy;          // the saved copy of a pasted note, while it is being filed

  // Written once the filing ended.
  State state = State::Started;
  FileFingerprint filed;       // the document as it was left in the folder
  QByteArray indexAfterSha256; // the index as the filing left it (hex)
  QDateTime endedAt;           // when the last line of this filing was written
  QString note;                // why it failed or was rolled back; how an undo ended

  QString target() const;     // folder/fileName
  QString patient() const;    // the patient folder's name
  QString originText() const; // the document's original place, or "note collée"
  // The filing can be undone as far as the journal knows.
  bool undoable() const { return state == State::Filed; }
};

// The journal of the filings of one desk: one line of JSON per event, each
// appended and synced to disk before the step it announces. A filing writes
// its first line before the document moves and its last one when it is
// complete; an undo writes one before it changes anything and one at its end.
// The files are kept per month, "YYYY-MM.jsonl", in the desk's folder
// "journal/<user>@<host>" beside the per-user settings file. A pasted note
// being filed is kept meanwhile as "notes/<id>.rtf" there.
class FilingJournal {
public:
  FilingJournal(QString folder, JournalDesk desk);
  // The journal of this desk beside `settingsFile`.
  static FilingJournal besideSettings(const QString& settingsFile);

  const QString& folder() const { return m_folder; }
  const JournalDesk& desk() const { return m_desk; }
  QString monthFile(const QDate& month) const;
  QString notePath(const QString& id) const;

  // A new filing: its first line. `filing.id` and `filing.desk` are filled
  // in here.
  Result recordStart(JournalFiling& filing);
  // The filing is complete: the document is in the folder, indexed. When
  // the index the save found differs from the one read before the move
  // (another desk saved in between), `indexBeforeChanged` has it written
  // again, and an undo goes back to that one.
  Result recordFiled(const JournalFiling& filing, const QDateTime& at, bool recovered,
                     bool indexBeforeChanged = false);
  // The filing stopped or was rolled back, or an undo was given up: why.
  Result recordEnd(const JournalFiling& filing, JournalFiling::State state, const QDateTime& at,
                   const QString& note);
  // An undo begins: nothing has been changed yet.
  Result recordUndoStart(const JournalFiling& filing, const QDateTime& at);
  // The undo ended; `note` says how (the index, the folder).
  Result recordUndone(const JournalFiling& filing, const QDateTime& at, const QString& note);
  // The undo was given up with everything as the filing left it: the filing
  // stands and can be undone again.
  Result recordUndoAbandoned(const JournalFiling& filing, const QDateTime& at, const QString& why);

  // A pasted note kept aside while it is filed or taken back.
  Result saveNote(const QString& id, const QByteArray& rtf, QString* path);
  void removeNote(const QString& id) const;

  // The filings of one month's file, in the order they started. Lines that
  // cannot be read (a line cut by a power failure) are skipped and counted.
  QList<JournalFiling> filingsOfMonth(const QDate& month, int* unreadableLines = nullptr) const;
  // The filings started on `day` (local time), in order.
  QList<JournalFiling> filingsOfDay(const QDate& day) const;
  // The filings of `month` and the month before that did not end: a crash
  // came between their first line and their last.
  QList<JournalFiling> unfinished(const QDate& month) const;
  // One filing of the month of `at`, by its id.
  bool find(const QString& id, const QDate& month, JournalFiling* filing) const;

private:
  Result append(const QDateTime& filingAt, const QJsonObject& line);

  QString m_folder;
  JournalDesk m_desk;
};

// The words the journal uses for the state of a filing ("filed", "undone").
QString JournalStateName(JournalFiling::State state);
