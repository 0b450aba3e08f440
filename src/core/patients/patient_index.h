#pragma once

#include "core/clock/clock.h"
#include "core/common/result.h"
#include "core/state/app_state.h"

#include <QDateTime>
#include <QString>

// The identity panel's three fields, as they stand.
struct IdentityFields {
  QString surname;
  QString firstName;
  QString dateText;
};

// Everything one save writes into a patient folder's index: who, which
// document under which prefix, and when it was filed.
struct IndexEntry {
  QString folder;
  IdentityFields fields;
  QString prefix;
  QString newName;
  QDateTime at;
};

struct IndexSaveOutcome {
  Result status = Result::success();
  bool folderMissing = false; // status holds the information text for that case
  bool lockBusy = false;      // another holder kept the folder's lock: nothing was written
  QString caption;            // the document panel's caption: the folder, set even on failure
  QString dateText;           // what the date field shows afterwards
  IndexEntry entry;           // what was to be written, to be kept when the save failed
};

// The index file of a patient folder.
QString PatientIndexPath(const QString& patientFolder);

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

// Writes the entry into its folder's index _INDEX.INI, under the folder's
// lock (IndexLock), in one read, change and atomic write: either every key
// is written or none is. An index that exists but cannot be read, or that
// is a symbolic link, is left as it is and the failure says so.
IndexSaveOutcome WriteIndexEntry(const IndexEntry& entry, IndexWriteMode mode, int lockWaitMs = -1);

// Writes the index _INDEX.INI of state.target.folder: the identity from the
// fields, the first and latest save times, the folder's path, the document's
// prefix and, under the day's date, the name it was filed under. When
// target.folder is empty it is first built from the fields.
IndexSaveOutcome SavePatientIndex(AppState& state, const IdentityFields& fields,
                                  const Clock& clock);
