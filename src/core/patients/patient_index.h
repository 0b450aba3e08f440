#pragma once

#include "core/clock/clock.h"
#include "core/common/result.h"
#include "core/state/app_state.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The identity panel's three fields, as they stand.
struct IdentityFields {
  QString surname;
  QString firstName;
  QString dateText;
};

// What a save records besides the identity: the prefix of the document filed
// and the name it was filed under.
struct IndexEntry {
  IdentityFields identity;
  QString prefix;
  QString documentName;
};

// An entry with the folder it goes into and the moment of its filing: what
// is kept when the index cannot be written at once.
struct DatedIndexEntry {
  QString folder;
  IndexEntry entry;
  QDateTime at;
};

struct IndexSaveOutcome {
  Result status = Result::success();
  bool folderMissing = false; // status holds the information text for that case
  bool lockBusy = false;      // another holder kept the folder's lock: nothing was written
  QString caption;            // the document panel's caption: the folder, set even on failure
  QString dateText;           // what the date field shows afterwards
  DatedIndexEntry entry;      // what was to be written, to be kept when the save failed
};

// The index file of a patient folder.
QString PatientIndexPath(const QString& patientFolder);

// The lock file a desk holds in a patient folder while it changes the index
// (IndexLock).
QString PatientIndexLockPath(const QString& patientFolder);

// The bytes of an index file as they were at one moment.
struct IndexSnapshot {
  bool exists = false;  // there was an index file
  bool readable = true; // and its bytes could be read
  QByteArray bytes;     // empty when there was none
};

// Reads the index of `patientFolder` as it stands.
IndexSnapshot ReadIndexSnapshot(const QString& patientFolder);

// The index's bytes just before and just after one save, both read while
// the folder's lock was held, so that no other desk's save falls between.
struct IndexSaveBytes {
  IndexSnapshot before;
  IndexSnapshot after;
};

// How an entry meets what the index already holds.
enum class IndexWriteMode {
  // The save of a filing as it happens: every key as the entry says.
  Now,
  // An entry kept while the index could not be written, completed later:
  // when the index was written since (a later DATE_MODIF), only the day's
  // document goes in, and only if that day holds none yet, so that nothing
  // newer is replaced by something older.
  Late,
};

// Writes the entry into its folder's index _INDEX.INI: the identity, the
// first and latest save times, the folder's path, the document's prefix and,
// under the day's date, the name it was filed under. Under the folder's lock
// (IndexLock), in one read, change and atomic write: every key is written or
// none is. A folder that does not exist gets no index; an index that exists
// but cannot be read, or that is a symbolic link, is left as it is. The
// outcome says which.
// When `seen` is given it receives the index's bytes around the save.
IndexSaveOutcome WriteIndexEntry(const DatedIndexEntry& entry, IndexWriteMode mode,
                                 int lockWaitMs = -1, IndexSaveBytes* seen = nullptr);

// The save of a filing as it happens, WriteIndexEntry in its Now mode.
Result WritePatientIndex(const QString& patientFolder, const IndexEntry& entry,
                         const QDateTime& now, IndexSaveBytes* seen = nullptr);

// The index of the filing target, for the current document (its prefix and
// new name). The identity recorded is the folder's patient, read from its
// name (the fields only tell where the surname ends). When there is no target
// yet, the target is first built from the fields.
IndexSaveOutcome SavePatientIndex(AppState& state, const IdentityFields& fields,
                                  const Clock& clock);
