#pragma once

#include "core/clock/clock.h"
#include "core/common/result.h"
#include "core/filing/filing_journal.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <functional>

// The points an undo passes, in order, once its checks are done.
enum class UndoStep {
  Journaled,     // the journal says an undo began; nothing else has changed
  NoteSaved,     // a pasted note is kept aside in the journal's folder
  CopyPlaced,    // across file systems: the copy is back, the filed one not yet removed
  DocumentBack,  // the document is back where it came from (a note: out of the folder)
  IndexRestored, // the index is as before the filing, or without its entry
};
using UndoStepHook = std::function<void(UndoStep)>;

struct UndoOutcome {
  // A refusal says exactly why; nothing was changed then.
  Result status = Result::success();
  QString summary;   // what was done, in one sentence
  QStringList notes; // what else the user should know (a folder kept, only the entry removed)
  // A pasted note taken out of the folder: it goes back into the viewer, to
  // be filed again under the name its time stamp gives.
  QByteArray pastedNote;
  QDateTime pastedAt;

  bool undone() const { return status.ok(); }
};

// The last filing of `day` that this desk can still undo; false when none.
bool LastUndoableFiling(const FilingJournal& journal, const QDate& day, JournalFiling* filing);

// Takes a filing back, as the journal describes it, read again by its id:
// - the document must still be in the folder under its name, unchanged
//   (same size and bytes), and nothing may have appeared at its original
//   place, whose folder must still exist; a pasted note needs no place;
// - the document goes back where it came from (a pasted note comes back in
//   the outcome), with the modification time it had;
// - the index gets back the exact bytes it had before the filing when
//   nothing has changed it since; otherwise only this filing's entry goes
//   (the day's entry gets back the value it had before, if any);
// - a folder made by this filing is removed when it holds nothing else;
// - the journal records the undo, before any change and at its end.
// Any check that fails refuses the undo with the reason, and nothing is
// changed. A failure after the document moved puts it back in the folder.
UndoOutcome UndoFiling(const JournalFiling& listed, FilingJournal& journal, const Clock& clock,
                       const UndoStepHook& hook = {});

// Used by the recovery at start to finish an undo that a crash interrupted
// once its document was back: the index and the folder as an undo leaves
// them. The notes say what was done.
Result FinishUndoneIndexAndFolder(const JournalFiling& filing, QStringList* notes);

// The text that closes every refusal.
inline constexpr char16_t kNothingChanged[] = u"Rien n'a été modifié.";
