#pragma once

#include "core/common/result.h"
#include "core/patients/patient_index.h"

#include <QList>
#include <QString>

// Index entries of documents already filed whose index could not be written
// at the time (the folder's lock held by a desk that crashed, a read that
// failed): kept in a small file beside the per-user settings and completed
// later, by a retry while the program runs and at its next start. A filing
// never ends with the document in its folder and its entry nowhere.
class PendingIndexEntries {
public:
  // The file beside the per-user settings file.
  explicit PendingIndexEntries(const QString& settingsFile);

  const QString& path() const { return m_path; }

  // The entries kept, oldest first. Fails when the file exists but cannot be
  // read or understood: it is then never written over.
  Result load(QList<DatedIndexEntry>& entries) const;

  // Adds the entry to the file.
  Result add(const DatedIndexEntry& entry);

  struct Completion {
    QList<DatedIndexEntry> written; // completed now
    int stillPending = 0;
    Result status = Result::success(); // the pending file itself failed
  };
  // Writes every kept entry into its index (IndexWriteMode::Late), without
  // waiting for a busy lock, and keeps those that still cannot be written.
  // An entry whose folder has gone from a data folder still there is
  // dropped: there is no index to write.
  Completion complete();

  bool isEmpty() const;

  static QString pathFor(const QString& settingsFile);

private:
  Result save(const QList<DatedIndexEntry>& entries);

  QString m_path;
};

// What the user reads when a filed document's entry could not be written:
// kept for later, or, when even that failed, what to do.
QString PendingEntryMessage(const IndexSaveOutcome& failed, const Result& kept);
