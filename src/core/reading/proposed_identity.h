#pragma once

#include "core/patients/patient_index.h"
#include "core/reading/patient_proposal.h"

// The identity fields a proposed folder fills in, in the form they take in a
// folder's name. An existing folder gives its own patient, spelt as its name
// spells it, so that creating from these fields leads back into that very
// folder; a new folder gives the letter's identity, normalised as a typed one
// would be. The date reads dd/mm/yyyy, or stays blank when none is known.
IdentityFields IdentityOfProposal(const ProposedFolder& proposal);
