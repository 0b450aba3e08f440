#pragma once

#include "core/clock/clock.h"
#include "core/common/result.h"
#include "core/state/app_state.h"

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

// Writes the index _INDEX.INI of `patientFolder`: the identity, the first and
// latest save times, the folder's path, the document's prefix and, under the
// day's date, the name it was filed under. Each key is written by its own
// atomic open-change-save; a lock file around the whole save keeps two
// workstations saving the same index at once from losing each other's keys.
// A folder that does not exist gets no index: the result says so.
Result WritePatientIndex(const QString& patientFolder, const IndexEntry& entry,
                         const QDateTime& now);

// The index of the filing target, for the current document (its prefix and
// new name). The identity recorded is the folder's patient, read from its
// name (the fields only tell where the surname ends). When there is no target
// yet, the target is first built from the fields.
IndexSaveOutcome SavePatientIndex(AppState& state, const IdentityFields& fields,
                                  const Clock& clock);
