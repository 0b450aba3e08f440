#pragma once

#include "core/filing/filing_destination.h"
#include "core/patients/patient_folder_lookup.h"

#include <QList>
#include <QString>

// One answer to a guard's question.
struct GuardChoice {
  enum class Action {
    GoBack,    // file nothing; back to the identity
    FileHere,  // the destination as it is: file into it, or make it
    UseFolder, // another, existing folder instead
  };
  Action action = Action::GoBack;
  QString folderName; // UseFolder: the folder; FileHere: the destination's
  QString label;      // the button's text
};

// What is asked before a filing whose destination may be the wrong patient's
// folder. No choices: nothing to ask. The default is the safe answer, and it
// is also what closing the question gives.
struct GuardQuestion {
  enum class Kind {
    None,
    NearDuplicate, // a new folder whose name equals an existing one written another way
    Homonyms,      // other folders of the same name with another date of birth
    Disagreement,  // the identity typed contradicts the folder pointed at
  };
  Kind kind = Kind::None;
  QString text;
  QList<GuardChoice> choices;
  int defaultChoice = 0;

  bool needed() const { return !choices.isEmpty(); }
};

// The guards, in this order:
//  - near-duplicate: a folder to be made whose name has the NameKey of an
//    existing folder ("LE  GALL", "Le Gall", "LE-GALL"): the existing folder
//    is proposed, and is the default; no second folder is offered;
//  - disagreement: an existing folder whose name the identity typed
//    contradicts (another date of birth, another name): go back is the
//    default; filing there anyway, or into the folder the typed identity
//    names when there is one, are the others;
//  - homonyms: other folders of the same surname and first name with another
//    date of birth (or none), or of the same first name and date with the
//    surname differing only by a particle: asked for a folder to be made,
//    and for an existing one unless the date of birth typed is its own; go
//    back is the default.
GuardQuestion CheckDestination(const FilingDestination& destination, const IdentityFields& typed,
                               const PatientFolderLookup& folders);
