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

struct IndexSaveOutcome {
  Result status = Result::success();
  bool folderMissing = false; // status holds the information text for that case
  QString caption;            // the document panel's caption: the folder, set even on failure
  QString dateText;           // what the date field shows afterwards
};

// The index file of a patient folder.
QString PatientIndexPath(const QString& patientFolder);

// Writes the index _INDEX.INI of state.target.folder: the identity from the
// fields, the first and latest save times, the folder's path, the document's
// prefix and, under the day's date, the name it was filed under. When
// target.folder is empty it is first built from the fields. Each key is
// written by its own atomic open-change-save; a lock file around the whole
// save keeps two workstations saving the same index at once from losing each
// other's keys.
IndexSaveOutcome SavePatientIndex(AppState& state, const IdentityFields& fields,
                                  const Clock& clock);
