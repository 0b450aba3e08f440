#pragma once

#include "core/clock/clock.h"
#include "core/common/result.h"
#include "core/state/app_state.h"

#include <QByteArray>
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

struct IndexSaveOutcome {
  Result status = Result::success();
  bool folderMissing = false; // status holds the information text for that case
  QString caption;            // the document panel's caption: the folder, set even on failure
  QString dateText;           // what the date field shows afterwards
};

// The index file of a patient folder.
QString PatientIndexPath(const QString& patientFolder);

// The lock file a desk holds in a patient folder while it changes the index.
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

// Writes the index _INDEX.INI of `patientFolder`: the identity, the first and
// latest save times, the folder's path, the document's prefix and, under the
// day's date, the name it was filed under. Each key is written by its own
// atomic open-change-save; a lock file around the whole save keeps two
// workstations saving the same index at once from losing each other's keys.
// A folder that does not exist gets no index: the result says so.
// When `seen` is given it receives the index's bytes around the save.
Result WritePatientIndex(const QString& patientFolder, const IndexEntry& entry,
                         const QDateTime& now, IndexSaveBytes* seen = nullptr);

// The index of the filing target, for the current document (its prefix and
// new name). The identity recorded is the folder's patient, read from its
// name (the fields only tell where the surname ends). When there is no target
// yet, the target is first built from the fields.
IndexSaveOutcome SavePatientIndex(AppState& state, const IdentityFields& fields,
                                  const Clock& clock);
