#pragma once

#include "core/clock/clock.h"
#include "core/filing/filing_journal.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

// A pasted note that was neither filed nor kept anywhere else when the
// program stopped: the viewer shows it again.
// Its copy stays in the journal's folder until the viewer holds it again
// (FilingJournal::removeNote(noteId)).
struct RecoveredNote {
  QByteArray rtf;
  QDateTime pastedAt;
  QString noteId;
};

struct RecoveryReport {
  // One text per filing or undo found interrupted: what was done with it.
  QStringList messages;
  QList<RecoveredNote> notes;
  // The patient folders whose contents the recovery changed (a folder
  // removed, a document placed or taken out), for the lists that show them.
  QStringList folders;
  bool isEmpty() const { return messages.isEmpty(); }
};

// Run at start, before any new document is taken in. Every filing of this
// desk whose journal line is there without its end (the program was killed
// or the machine stopped between them) is finished or rolled back, so that
// the document is in exactly one place and the index matches:
// - a document already in its folder is left there and the filing finished
//   (a source left behind by a copy from another disk is removed once it is
//   found identical; the index entry is written unless it is there);
// - a document not in its folder stays where it was; what the filing had
//   begun is taken back (its temporary copy, the folder it made, if empty);
//   a pasted note comes back in the report, to be shown again;
// - an undo found interrupted is finished when its document was back, and
//   given up otherwise (the filing then stands).
// The journal records each outcome.
RecoveryReport RecoverInterruptedFilings(FilingJournal& journal, const Clock& clock);
