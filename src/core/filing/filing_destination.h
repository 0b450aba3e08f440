#pragma once

#include "core/common/result.h"
#include "core/patients/patient_identity.h"
#include "core/patients/patient_index.h"

#include <QString>

// The patient folder one document is filed into, settled once when the
// filing starts. The prefix dialog's header, the confirmation and the move
// all take it from here, so they cannot name three different folders.
struct FilingDestination {
  QString folderName;
  QString folder;      // the full path
  bool exists = false; // false: the folder is made when the document is filed
  // Whose folder it is, read from its name; the index records this identity.
  PatientIdentity patient;
  IdentityFields index;

  bool isEmpty() const { return folder.isEmpty(); }
};

// A folder of the data folder, picked in the found-folders list (or named by
// the filing target): its patient comes from its name, the typed fields only
// telling where the surname ends.
FilingDestination DestinationOfFolder(const QString& dataFolder, const QString& folderName,
                                      const IdentityFields& typed);

// The folder the identity typed names. The surname and first name are first
// brought to the one form folder names take (PatientNamePart), whichever way
// they reached the fields; `normalised` gives them back for the fields to
// show, with the date field's text rewritten. A name the folder rules refuse
// gives a failure and an empty destination.
struct IdentityDestination {
  Result status = Result::success();
  FilingDestination destination;
  IdentityFields normalised;
};
IdentityDestination DestinationOfIdentity(const IdentityFields& typed, const QString& dataFolder);

// The destination told so that it cannot be missed: the patient, the date of
// birth, whether the folder is there or will be made, and its path.
struct DestinationText {
  QString patient;     // "DUPONT MARIE"
  QString birth;       // "Date de naissance : 01/02/1985", or that none is known
  QString folderState; // "Dossier existant" or "Nouveau dossier : il sera créé"
  QString path;
};
DestinationText DescribeDestination(const FilingDestination& destination);
