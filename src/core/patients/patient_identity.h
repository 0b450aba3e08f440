#pragma once

#include "core/patients/patient_index.h"

#include <QDate>
#include <QString>

// The patient a folder is named after: "DUPONT MARIE 01-02-1985".
struct PatientIdentity {
  QString surname;
  QString firstName;
  QDate birthDate; // invalid when the folder's name carries none
};

// The date of birth closing a folder's name ("dd-mm-yyyy"), invalid when the
// name ends otherwise; `rest`, when given, receives the name before it.
QDate FolderNameBirthDate(const QString& folderName, QString* rest = nullptr);

// Reads the patient out of a folder's name, in the folder's own spelling. The
// typed surname or first name tell where the surname ends when they are the
// folder's, written any way (case, accents, blanks, hyphens); otherwise the
// last word is the first name ("LE GALL ANNE-SOPHIE": LE GALL, ANNE-SOPHIE).
PatientIdentity IdentityFromFolderName(const QString& folderName, const QString& typedSurname,
                                       const QString& typedFirstName);

// Where the identity typed contradicts a folder's name. A name typed only in
// part, as the live search takes it (the surname's beginning, a first name
// somewhere after it), agrees; a date of birth counts only when both the field
// and the folder's name hold a whole one.
struct IdentityMismatch {
  bool surname = false;
  bool firstName = false;
  bool birthDate = false;
  bool any() const { return surname || firstName || birthDate; }
};
IdentityMismatch CompareTypedIdentity(const QString& folderName, const IdentityFields& typed);

// The identity a folder's index records: the folder's patient, read from its
// name, whatever the fields hold. The date of birth comes from the name; a
// name without one takes the typed date only when the typed names are the
// folder's whole name; otherwise the date is left blank (the index keeps the
// one it has).
IdentityFields IndexIdentityOfFolder(const QString& folderName, const IdentityFields& typed);
