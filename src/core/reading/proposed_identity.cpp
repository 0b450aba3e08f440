/*
 * Turns a proposed folder into the identity fields. An existing folder's name is read back through
 * IdentityFromFolderName, and a new folder's letter names pass through PatientNamePart. Either way
 * the date is written dd/MM/yyyy only when the chosen date is valid.
 */
#include "core/reading/proposed_identity.h"

#include "core/patients/patient_identity.h"
#include "core/text/text_rules.h"

IdentityFields IdentityOfProposal(const ProposedFolder& proposal) {
  IdentityFields fields;
  QDate birth = proposal.birthDate;
  if (proposal.kind == ProposedFolder::Kind::Existing) {
    const PatientIdentity patient =
        IdentityFromFolderName(proposal.folderName, proposal.surname, proposal.firstName);
    fields.surname = patient.surname;
    fields.firstName = patient.firstName;
    // The folder's own date decides; a folder named without one keeps the
    // letter's.
    if (patient.birthDate.isValid())
      birth = patient.birthDate;
  } else {
    fields.surname = PatientNamePart(proposal.surname).text;
    fields.firstName = PatientNamePart(proposal.firstName).text;
  }
  if (birth.isValid())
    fields.dateText = birth.toString(QStringLiteral("dd/MM/yyyy"));
  return fields;
}
