#pragma once

#include "core/patients/folder_snapshot.h"
#include "core/patients/folder_source.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FolderIndexReader;

// How the index learns that the data folder changed behind its back.
struct FolderIndexOptions {
  // Use the file system's notifications (inotify) where it gives them.
  bool notifications = true;
  // Read the folder again every `rereadIntervalMs` in the background: on by
  // itself on network file systems, where another computer's changes raise
  // no notification; forced on or off here.
  std::optional<bool> periodicReread;
  int rereadIntervalMs = 3000;
  // A notification is followed by a reading after this pause, so that a
  // burst of changes costs one reading.
  int settleMs = 30;
  // At most once in this time, a search asks the reading thread whether the
  // folder's stamp (modification time, ...) moved: the first keystroke of a
  // burst checks, the others answer at once. Negative: never.
  int stampCheckGapMs = 1000;

  // Nothing but our own changes and explicit re-reads reaches the index:
  // for tests and measures that must know what the index was told.
  static FolderIndexOptions OwnChangesOnly() {
    FolderIndexOptions o;
    o.notifications = false;
    o.periodicReread = false;
    o.stampCheckGapMs = -1;
    return o;
  }
};

// The patient folder names of the data folder, held in memory and shared by
// every search (surname, first name, history) and by whatever needs "the
// folders of this name". It answers from the snapshot it holds and never
// reads the disk on the caller's thread, except once for a folder it has
// not read yet. The snapshot is kept valid:
//   - our own creations, removals and merges: noteChanged(), at once;
//   - another program on this computer: inotify, read again within ms;
//   - another computer, on a network file system: a background re-read
//     every few seconds;
//   - where notifications fail: the folder's stamp, checked by the first
//     search of a burst of keystrokes.
// Readings run on a thread of the index's own; the new snapshot replaces
// the old one in one step, and a search running meanwhile keeps the one it
// took. Use from one thread (the window's); snapshots may go to any thread.
class FolderNameIndex : public QObject {
  Q_OBJECT
public:
  explicit FolderNameIndex(QObject* parent = nullptr);
  FolderNameIndex(std::shared_ptr<FolderSource> source, FolderIndexOptions options,
                  QObject* parent = nullptr);
  ~FolderNameIndex() override;

  // Points the index at `folder` and reads it in the background, so that the
  // first search finds it ready. Nothing happens when it is the folder
  // already held.
  void prime(const QString& folder);

  // The snapshot of `folder`; read at once on the caller's thread when the
  // index holds none for it yet (the first search after a change of data
  // folder), later ones come from memory.
  std::shared_ptr<const FolderSnapshot> snapshot(const QString& folder);

  // What SearchPatientFolders(folder, pattern) gives, from memory. A search
  // whose pattern extends the previous one's looks only among its results.
  FolderMatches search(const QString& folder, const QString& pattern);

  // Our own change of `path`, a folder directly inside the data folder (or
  // anything below one): created, sent to the trash, merged away. The entry
  // is looked at on the disk and the snapshot follows at once.
  void noteChanged(const QString& path);

  // Reads the folder again in the background (the list's refresh);
  // `whenRead`, if given, runs on this thread once a reading begun after this
  // call has been taken in, whether or not it changed anything.
  void reread(std::function<void()> whenRead = {});

  // How many readings have been taken in (tests, benchmarks).
  int readingsTaken() const { return m_readingsTaken; }

signals:
  // A newer snapshot replaced the one held.
  void updated();

private:
  friend class FolderIndexReader;

  std::shared_ptr<const FolderSnapshot> current() const;
  void publish(std::shared_ptr<const FolderSnapshot> snapshot);
  void retarget(const QString& folder);
  void takeReading(quint64 generation, quint64 startSeq, quint64 ticket,
                   std::shared_ptr<const FolderSnapshot> snapshot, bool inOrder);
  std::shared_ptr<const FolderSnapshot> applyOwnChange(std::shared_ptr<const FolderSnapshot> s,
                                                       const std::string& name) const;

  std::shared_ptr<FolderSource> m_source;
  FolderIndexOptions m_options;
  QString m_folder;
  quint64 m_generation = 0;

  mutable QMutex m_mutex; // guards m_current, which the reading thread reads
  std::shared_ptr<const FolderSnapshot> m_current;

  struct OwnChange {
    quint64 seq;
    std::string name;
  };
  std::atomic<quint64> m_seq{0};
  // Re-reads asked for, and who waits for them.
  std::atomic<quint64> m_tickets{0};
  std::vector<std::pair<quint64, std::function<void()>>> m_waiting;
  std::vector<OwnChange> m_ownChanges; // since the reading in progress began

  std::optional<FolderPattern> m_lastPattern;
  FolderMatches m_lastMatches;
  QElapsedTimer m_sinceStampCheck;
  int m_readingsTaken = 0;

  QThread m_thread;
  FolderIndexReader* m_reader = nullptr; // lives on m_thread
};
