#pragma once

#include "core/clock/clock.h"
#include "core/filing/filing_journal.h"
#include "core/patients/patient_index.h"
#include "core/state/app_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The two ways a document reaches a patient folder. They differ in a few
// steps, all decided in FileDocument.
enum class FilingWay {
  // Into the folder picked in the found-folders list: the confirmed name is
  // cleaned first, a moved file's size is checked, and the filed document's
  // modification time becomes the filing time.
  IntoPointedFolder,
  // Into the folder built from the identity, made first when missing.
  IntoIdentityFolder,
};

// One document to file.
struct FilingRequest {
  FilingWay way = FilingWay::IntoPointedFolder;
  DocumentSource source = DocumentSource::DroppedFile;
  QString documentPath; // the dropped file, moved into the folder
  QByteArray pastedRtf; // the pasted text, already written out as RTF
  QString patientFolder;
  QString fileName; // the name confirmed in the prefix dialog
  // The index entry: the identity as the fields hold it and the document's
  // prefix; the document's name is the one it is filed under.
  IdentityFields identity;
  QString prefix;
  // The data folder and what it was when first found: nothing is filed once
  // it is gone or another, and never into a folder whose real path leaves it.
  QString dataFolder;
  DataFolderIdentity dataIdentity;
  // The per-user settings file, beside which an index entry that cannot be
  // written at once is kept (PendingIndexEntries).
  QString settingsFile;
};

enum class FilingStatus {
  Filed,        // the document is in the folder under its new name
  SameFile,     // the target is the very document: it stays where it is
  TargetExists, // another document holds the name: nothing was touched
  Refused,      // the name or the request cannot be filed: nothing was touched
  MoveFailed,   // the document could not be moved or written: it is where it was
};

struct FilingOutcome {
  FilingStatus status = FilingStatus::Refused;
  // Everything the user is told, in the order it arose: notices along the
  // way (the folder not made, the document already in place, a size that
  // changed, an index that could not be written) and, when nothing was filed,
  // why.
  QStringList messages;
  QString fileName;  // the name after the way's cleaning
  QString filedPath; // where the document is now; empty when not filed
  Result index = Result::success();
  bool indexEntryKept = false; // the index failed; its entry waits to be written
  QString journalId;           // the filing's id in the journal; empty when nothing was journaled

  // The document is in the patient folder and recorded in its index (or the
  // index said why not): the viewer may close.
  bool filed() const { return status == FilingStatus::Filed || status == FilingStatus::SameFile; }
};

// The points a filing passes, in order, once its checks are done. A crash
// between two of them is finished or rolled back at the next start.
enum class FilingStep {
  NoteSaved,    // a pasted note is kept aside in the journal's folder
  Journaled,    // the journal's line is on disk; nothing else has changed
  FolderMade,   // the patient folder exists
  CopyPlaced,   // across file systems: the copy is in place, the source not yet removed
  Placed,       // the document is in the folder under its new name
  IndexWritten, // the index holds the entry
  TimesSet,     // the folder's times are set
  Recorded,     // the journal says the filing is complete
};
using FilingStepHook = std::function<void(FilingStep)>;

// The one decision whether and where a document is filed, and the filing
// itself: the name is cleaned and checked, an existing target is told apart
// from the document itself, the filing is written to the desk's journal,
// a dropped file is moved and pasted text is written beside the target then
// moved in, never replacing anything; then the file and folder times are set,
// the index entry is written, and the journal records the filing complete,
// with what an undo needs. A document that does not reach the folder is
// never recorded in the index; one that does always gets its entry, written
// now or kept to be written later. Without a journal line nothing is filed.
// Nothing is filed when the data folder is gone or no longer the one first
// found, into a folder whose real path lies outside it, or under a name too
// long for the file system; the folder built from the identity is made one
// level deep, never the data folder above it.
// `hook` sees each step as it is passed (the crash tests stop there).
FilingOutcome FileDocument(const FilingRequest& request, const Clock& clock, FilingJournal& journal,
                           const FilingStepHook& hook = {});
